/*
 * Runs the corvane binary on one temporary archive directory and reads the result back as a map
 * from path to content. Both kinds of run share the directory, list name and env_, so later runs
 * build on earlier ones. A map taken before a run stays a snapshot to compare with.
 */
#include "e2e/volume_archive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/split_mailbox.h"

namespace fs = std::filesystem;

// home_ is declared before env_, so its path exists when env_ is built.
volume_archive::volume_archive(const std::map<std::string, std::string>& env)
    : env_(quiet_environment(home_.path())) {
  env_["CV_VOLUME"] = "month";
  // Assigned last, so a given CV_VOLUME of "0" replaces "month".
  for (const auto& [name, value] : env) env_[name] = value;
}

run_result volume_archive::convert(const std::string& mbox, const std::vector<std::string>& extra) {
  std::vector<std::string> args{"-c", "NONE", "-m", mbox, "-d", dir(), "-l", "vol"};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_corvane({args, env_, "", ""});
}

run_result volume_archive::add(const std::string& message) {
  return run_corvane({{"-c", "NONE", "-u", "-i", "-d", dir(), "-l", "vol"}, env_, message, ""});
}

void volume_archive::add_each(const std::string& mbox) {
  for (const std::string& message : split_messages(read_file(mbox))) {
    run_result update = add(message);
    // A failure returns from this function only: later messages are not added, but the calling
    // test goes on.
    ASSERT_EQ(update.status, 0) << update.err;
  }
}

std::map<std::string, std::string> volume_archive::files() const {
  std::map<std::string, std::string> out;
  // Throws when no run has created the directory yet.
  for (const auto& entry : fs::recursive_directory_iterator(dir()))
    if (entry.is_regular_file())
      out[fs::relative(entry.path(), dir()).string()] = read_file(entry.path().string());
  return out;
}

bool is_state(const std::string& name) {
  return name.ends_with(".state") || name.ends_with(".map");
}

std::string differing_files(const std::map<std::string, std::string>& expected,
                            const std::map<std::string, std::string>& got) {
  // With a=1, b=2 expected and a=1, b=3, c=4 got, the result is "b c(new) ".
  std::string names;
  for (const auto& [name, text] : expected)
    if (got.count(name) == 0 || got.at(name) != text) names += name + " ";
  for (const auto& [name, text] : got)
    if (expected.count(name) == 0) names += name + "(new) ";
  return names;
}
