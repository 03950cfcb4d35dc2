// A folder given as the mailbox: a Maildir, an MH folder or a folder of
// mailbox files, and the files to read from it, in order.
#ifndef CORVANE_INPUT_MAIL_FOLDERS_H
#define CORVANE_INPUT_MAIL_FOLDERS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class folder_kind {
  maildir,    // cur/ and new/: one message per file
  mh,         // numbered files: one message per file
  mailboxes,  // mailbox files, each perhaps compressed
};

// One file to read, and for a message file the time its made separator
// line gives (seconds since 1970).
struct folder_file {
  std::string path;
  std::int64_t time = 0;
};

struct folder_contents {
  folder_kind kind;
  std::vector<folder_file> files;
};

// What the folder at `path` holds, or nullopt when it is none of the
// three kinds (or cannot be read):
// - a Maildir has the folders cur/ and new/; their files (tmp/ is never
//   read, dot files are skipped) come in the order of their delivery
//   times, the seconds a name begins with ("<seconds>.<unique>.<host>",
//   with ":2,FLAGS" or another info after ":", ";" or "!"), else the
//   file's modification time; ties in name order.
// - a folder whose files all look like mailboxes (empty, compressed, or
//   beginning with a "From " line, a byte-order mark before it allowed) is
//   a folder of mailbox files, read in natural name order
//   (natural_less); a folder holding ".mh_sequences" never is.
// - a folder whose files all have names of digits, besides files whose
//   names begin with ".", "," or "#", is an MH folder: its numbered files
//   in number order, each with its modification time.
// Subfolders are skipped in the last two.
std::optional<folder_contents> read_folder(const std::string& path);

// Whether name `a` sorts before `b` with runs of digits compared as
// numbers: "2005-April" < "2005-May", "9" < "10", "file2" < "file10";
// names equal so ("01", "1") compare bytewise.
bool natural_less(std::string_view a, std::string_view b);

// The delivery time a Maildir file name begins with ("1234567890.M1.host"
// gives 1234567890), or nullopt when it begins with no digits before a
// ".".
std::optional<std::int64_t> maildir_time(std::string_view name);

#endif
