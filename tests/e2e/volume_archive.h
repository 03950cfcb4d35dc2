// An archive directory for the end-to-end tests of volumes, with their
// verbs: a normal run over a mailbox, an update run with one message, and
// what the archive holds. Runs are monthly volumes unless the environment
// given says otherwise.
#ifndef CORVANE_TESTS_E2E_VOLUME_ARCHIVE_H
#define CORVANE_TESTS_E2E_VOLUME_ARCHIVE_H

#include <map>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"

class volume_archive {
 public:
  // `env` is added to the quiet environment of the end-to-end tests.
  explicit volume_archive(const std::map<std::string, std::string>& env = {});

  // The archive's folder (it lies in a temporary folder of its own).
  std::string dir() const { return work_.file("out"); }
  std::map<std::string, std::string>& env() { return env_; }

  // A normal run over `mbox` with the words `extra` added.
  run_result convert(const std::string& mbox, const std::vector<std::string>& extra = {});
  // An update run with `message` on standard input.
  run_result add(const std::string& message);
  // An update run with each message of `mbox` in turn; each must succeed.
  void add_each(const std::string& mbox);

  std::string file(const std::string& name) const { return read_file(dir() + "/" + name); }
  // Every file of the archive, by its path inside it.
  std::map<std::string, std::string> files() const;

 private:
  scoped_temp_dir home_, work_;
  std::map<std::string, std::string> env_;
};

// True for the files of an archive's state ("*.state", "*.map").
bool is_state(const std::string& name);

// The names of the files (as volume_archive::files gives them) that differ
// between two archives, each followed by a blank; a file only in `got` is
// named with "(new)". Empty when they are equal.
std::string differing_files(const std::map<std::string, std::string>& expected,
                            const std::map<std::string, std::string>& got);

#endif
