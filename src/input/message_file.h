// A message kept in a file of its own (Maildir, MH) as a mailbox holds it:
// behind a separator line, its "From " lines quoted.
#ifndef CORVANE_INPUT_MESSAGE_FILE_H
#define CORVANE_INPUT_MESSAGE_FILE_H

#include <cstdint>
#include <string>
#include <string_view>

// The sender a made separator line names: the address of the first
// Return-Path header of the header block of `message`, else that of its
// first From header (the one in angle brackets, else the first word with
// an "@"), else "MAILER-DAEMON". Header names match in any letter case.
// Example: "From: Ann <ann@example.org>\n\nhi\n" -> "ann@example.org".
std::string envelope_sender(std::string_view message);

// The separator line made for `message`, delivered at `time` (seconds
// since 1970, in local time as a delivery agent dates a separator line, so
// that it reads as the dates of delivered messages do), ending in `line_end`.
// Example: "From ann@example.org Mon Jun 15 08:05:09 1998\n".
std::string made_separator(std::string_view message, std::int64_t time, std::string_view line_end);

// The text of the message file `message` as a mailbox holds it: a made
// separator line first (made_separator with `time`) unless the file begins
// with a "From " line already; every later line that begins with "From "
// (with `mboxrd`, with any number of ">" before it) behind one ">" more;
// a line end after its last line, and an empty line after it. The line
// ends made are those of its first line (CR LF or LF).
std::string as_mailbox_message(std::string_view message, std::int64_t time, bool mboxrd);

#endif
