// The separator lines of the messages kept as sent (settings.raw), stored
// beside the thread mailboxes so that an update run, which has no mailbox
// but the one new message, can put each older message back into a thread
// mailbox with the "From " line it came with.
//
// Message n's line is line n % separators_per_file (counted from 0) of
// "t/separators-<n / separators_per_file>.txt": the line exactly as the
// mailbox held it, with its line end (CR LF stays), its addresses hidden
// while settings.hideaddresses is on. A separator line holds no other line
// end, so each message has exactly one line; an empty line stands for a
// message whose line is not known.
#ifndef CORVANE_RAW_SEPARATOR_FILES_H
#define CORVANE_RAW_SEPARATOR_FILES_H

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

constexpr std::int32_t separators_per_file = 1000;

// The name, below the archive directory, of the separator file that holds
// message n's line. Examples: 7 -> "t/separators-0.txt",
// 12345 -> "t/separators-12.txt".
std::string separator_file_name(std::int32_t n);

// True when `name`, a file name in the thread folder, is one of a
// separator file ("separators-" digits ".txt").
bool is_separator_file_name(std::string_view name);

// Writes `text` as the whole file at `path`; false when it could not, the
// writer keeping why.
using raw_file_writer = std::function<bool(const std::string& path, std::string_view text)>;

// The writer of a run that may end itself: publish_file, which ends the
// run when the file cannot be written; true.
bool publish_whole_file(const std::string& path, std::string_view text);

// Writes the separator files of messages 0 to `last` from the lines the
// store kept (empty lines for messages it kept none of) with `write`, and
// adds their names (as separator_file_name gives them) to `written`.
// False as soon as `write` fails.
// REQUIRES: the thread folder exists.
bool write_separator_files(const std::string& dir, std::int32_t last, std::set<std::string>& written,
                           const raw_file_writer& write = publish_whole_file);

// Sets message n's line in its separator file to `separator`: the lines
// before it stay as they are (missing ones become empty), lines after it
// go. The file is replaced whole, as pages are.
// REQUIRES: the thread folder exists; `separator` ends in a line end and
// holds no other.
void set_separator(const std::string& dir, std::int32_t n, std::string_view separator);

// Makes message n's line in its separator file empty (not known), every
// other line staying as it is. Nothing happens when the file or the line is
// missing.
void forget_separator(const std::string& dir, std::int32_t n);

// The separator lines of an archive, read file by file as they are asked
// for.
class separator_reader {
 public:
  explicit separator_reader(std::string dir) : dir_(std::move(dir)) {}

  // Message n's line with its line end, or "" when its file or line is
  // missing or empty.
  std::string_view separator(std::int32_t n);

 private:
  std::string dir_;
  std::map<std::int32_t, std::string> files_;                   // by file number: the text
  std::map<std::int32_t, std::vector<std::string_view>> lines_;  // by file number: its lines
};

#endif
