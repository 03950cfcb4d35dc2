// Fuzz target: a whole normal run into a fresh directory of the scratch
// directory, settled in-process from "-c NONE -m <input> -d <dir>".
//
// The first input byte chooses settings, the rest is the mailbox:
//   bit 0 showhtml, bit 1 showheaders, bit 2 reverse, bits 3-4 thrdlevels,
//   bits 5-6 the default index (date, thread, subject, author),
//   bit 7: afterwards an update run ("-u") adds the same mailbox's first
//   message to the archive, patching the older pages.
// Every page and index the run reports must exist; the directory is removed
// after each input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "archive_dir/files.h"
#include "archive_dir/page_names.h"
#include "driver/options.h"
#include "driver/run.h"
#include "driver/update_run.h"
#include "fuzz_support.h"
#include "settings/settings.h"
#include "store/store.h"

namespace {

constexpr const char* index_names[] = {"date", "thread", "subject", "author"};

void set_number(const char* variable, unsigned value) {
  ::setenv(variable, std::to_string(value).c_str(), 1);
}

// Settles the settings from the command line of a run over `mbox` into
// `dir`, as main() would.
void settle(const std::string& mbox, const std::string& dir, bool update) {
  std::vector<std::string> words{"corvane", "-c", "NONE", "-m", mbox, "-d", dir};
  if (update) words.push_back("-u");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  reset_settings();
  settle_settings(static_cast<int>(words.size()), argv.data());
}

void require_file(const std::string& dir, const std::string& name) {
  if (!is_regular_file(path_in_dir(dir, name))) __builtin_trap();
}

void require_archive(const std::string& dir) {
  for (std::int32_t n = 0; n <= store.last_message_number; ++n) require_file(dir, page_name(n));
  require_file(dir, settings.date_index_file);
  require_file(dir, settings.thread_index_file);
  require_file(dir, settings.subject_index_file);
  require_file(dir, settings.author_index_file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_fix_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  unsigned choice = data[0];
  std::string_view mailbox(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (!fuzz_reads_as_mailbox(mailbox)) return 0;
  std::string path = fuzz_input_file(mailbox);
  std::string dir = fuzz_scratch_dir() + "/archive";

  set_number("CV_SHOWHTML", choice & 1);
  set_number("CV_SHOWHEADERS", (choice >> 1) & 1);
  set_number("CV_REVERSE", (choice >> 2) & 1);
  set_number("CV_THRDLEVELS", (choice >> 3) & 3);
  ::setenv("CV_DEFAULTINDEX", index_names[(choice >> 5) & 3], 1);

  reset_store();
  settle(path, dir, false);
  run_normal();
  require_archive(dir);

  if ((choice & 0x80) != 0) {
    reset_store();
    settle(path, dir, true);
    run_update(1);
    require_archive(dir);
  }

  fuzz_remove_tree(dir);
  return 0;
}
