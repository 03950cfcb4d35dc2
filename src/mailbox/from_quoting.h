// The quoting of "From " lines inside the messages of a mailbox, and the
// separator line a message gets when it came without one.
//
// A mailbox marks the start of a message with a line that begins "From ",
// so a writer puts a ">" before a body line that would look like one. The
// two common forms differ in what they quote:
//  - mboxo quotes only "From " lines: ">From " in a mailbox may be a
//    quoted "From " line or a line written that way, and reading takes it
//    as the first;
//  - mboxrd quotes every line that begins with any number of ">" and then
//    "From ", so reading takes exactly one ">" off each such line.
// The two cannot be told apart from the text; the raw setting says which a
// mailbox is. Thread mailboxes are written as mboxrd.
#ifndef CORVANE_MAILBOX_FROM_QUOTING_H
#define CORVANE_MAILBOX_FROM_QUOTING_H

#include <cstddef>
#include <string>
#include <string_view>

// How the "From " lines of a mailbox's messages are quoted.
enum class from_quoting { mboxo, mboxrd };

// The separator line of a message that came without one (the first message
// of a mailbox that does not begin with a "From " line), so that a thread
// mailbox still has a line to start it at. An update run's message without
// one gets delivery_separator instead.
constexpr std::string_view stand_in_separator = "From MAILER-DAEMON Thu Jan  1 00:00:00 1970\n";

// The separator line a delivery agent writes for a message it hands over
// now: "From ", the sender's address (MAILER-DAEMON when `sender` is no
// address: empty, without "@", or holding a blank or control character),
// a blank, the date of now (separator_date_of_now) and a newline.
// Example: ("ada@example.org") -> "From ada@example.org Tue Apr  7 10:00:00 2020\n".
std::string delivery_separator(std::string_view sender);

// How many bytes quoting put before `line`, the start of a line of a
// message: 1 when the line is a quoted "From " line in `style`, else 0.
// Examples: (">From x", mboxo) -> 1, (">>From x", mboxo) -> 0,
// (">>From x", mboxrd) -> 1, ("From x", either) -> 0.
std::size_t quoting_length(std::string_view line, from_quoting style);

// Appends `text`, a message's lines, to `out` quoted as mboxrd quotes
// them: every line that begins with "From " after any number of ">" gets
// one ">" more. Line ends of either kind (LF, CR LF) stay as they are.
// Example: "From a\n>From b\nx From c\n" -> ">From a\n>>From b\nx From c\n".
void append_mboxrd_quoted(std::string& out, std::string_view text);

#endif
