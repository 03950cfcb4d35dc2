/*
 * Pins the environment and clock of the process, gives the fuzz targets one input file to
 * overwrite, and checks the store after a read. fuzz_fix_environment comes first, at the target's
 * start, so that later runs share the same time and settings. The input file lies under
 * fuzz_scratch_dir, which an exit handler removes. A broken rule ends in fault, whose abort the
 * fuzzer records as a crash.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "dates/clock.h"
#include "input/compressed_input.h"
#include "store/body.h"
#include "store/store.h"

namespace {

// Settings that change a run and must not come from the fuzzer's own
// environment.
constexpr const char* inherited_settings[] = {
    "CV_MBOX",         "CV_ARCHIVES",   "CV_ABOUT",     "CV_LABEL",    "CV_DIR",
    "CV_DEFAULTINDEX", "CV_OVERWRITE",  "CV_INCREMENT", "CV_REVERSE",  "CV_SHOWHEADERS",
    "CV_SHOWHTML",     "CV_THRDLEVELS", "CV_DIRMODE",   "CV_FILEMODE", "CV_CONFIGFILE"};

[[noreturn]] void fault(const char* what, std::int32_t number, std::string_view text) {
  // The text is a view with no NUL promised at its end, so the precision bounds the print, to at
  // most 200 bytes.
  std::fprintf(stderr, "store check failed: %s (message %d): \"%.*s\"\n", what, number,
               static_cast<int>(text.size() > 200 ? 200 : text.size()), text.data());
  std::abort();
}

void check_bound(const std::string& field, std::size_t bound, const char* what,
                 std::int32_t number) {
  if (field.size() > bound) fault(what, number, field);
}

// Separator lines at the start of a physical line of the input.
std::size_t separator_lines(std::string_view input) {
  // For "From a\nx\nFrom b" the scan stops at offsets 0, 7 and 9 and gives 2. A final newline
  // moves `at` to the end of the input and adds no line.
  std::size_t count = 0;
  std::size_t at = 0;
  while (at < input.size()) {
    if (input.substr(at).starts_with("From ")) ++count;
    std::size_t newline = input.find('\n', at);
    if (newline == std::string_view::npos) break;
    at = newline + 1;
  }
  return count;
}

void remove_scratch_dir() { fuzz_remove_tree(fuzz_scratch_dir()); }

}  // namespace

void fuzz_fix_environment() {
  for (const char* name : inherited_settings) ::unsetenv(name);
  ::setenv("CV_PROGRESS", "0", 1);
  ::setenv("TZ", "UTC", 1);
  ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  ::tzset();
  // These follow setenv and tzset, so that whatever they take from the environment is the fixed
  // value.
  read_now();
  read_zone_name();
  read_current_year();
}

const std::string& fuzz_scratch_dir() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the X's in place, so the pattern is afterwards the real name.
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corvane-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return pattern;
  }();
  // Registered once `dir` is built: exit work runs in reverse order, so the handler still finds
  // the string alive.
  static const bool registered = std::atexit(remove_scratch_dir) == 0;
  (void)registered;
  return dir;
}

std::string fuzz_input_file(std::string_view bytes) {
  std::string path = fuzz_scratch_dir() + "/input.mbox";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after close, because buffered bytes may only fail to reach the disk when they are
  // flushed there.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
  return path;
}

bool fuzz_reads_as_mailbox(std::string_view bytes) {
  return compression_of(bytes.substr(0, magic_length)) == compression::none;
}

void fuzz_remove_tree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void fuzz_check_store(std::string_view raw) {
  // The reader takes a NUL for a blank.
  std::string input(raw);
  for (char& c : input)
    if (c == '\0') c = ' ';
  std::int32_t count = store.last_message_number + 1;
  if (fetch_message(count) != nullptr) fault("message after the last number", count, "");
  // The text before a first separator may form a message of its own: "x\nFrom a\n" has one
  // separator and allows 2 messages, and an empty input allows 1.
  std::size_t allowed = separator_lines(input) + (input.starts_with("From ") ? 0 : 1);
  if (static_cast<std::size_t>(count) > allowed)
    fault("more messages than separator lines", count, "");
  for (std::int32_t n = 0; n < count; ++n) {
    const message_entry* entry = fetch_message(n);
    if (entry == nullptr) fault("gap in the message numbers", n, "");
    fuzz_check_message(*entry);
  }
}

void fuzz_check_message(const message_entry& entry) {
  std::int32_t n = entry.number;
  const message_fields& f = entry.fields;
  check_bound(f.date, max_date, "date too long", n);
  check_bound(f.name, max_name, "name too long", n);
  check_bound(f.email, max_email, "email too long", n);
  check_bound(f.msgid, max_msgid, "msgid too long", n);
  check_bound(f.subject, max_subject, "subject too long", n);
  check_bound(f.inreplyto, max_inreplyto, "inreplyto too long", n);
  check_bound(f.fromdate, max_fromdate, "fromdate too long", n);
  for (body_line line : entry.body) {
    std::string_view text = line.text;
    if (text.size() > max_line_piece) fault("body line too long", n, text);
    // A newline must be the last byte: "ab\n" passes with 2 + 1 == 3, "a\nb" fails with 1 + 1 !=
    // 3.
    std::size_t newline = text.find('\n');
    if (newline != std::string_view::npos && newline + 1 != text.size())
      fault("newline inside a body line", n, text);
  }
}
