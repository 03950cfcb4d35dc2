// The form in which thread mailboxes hold their messages, so that mail
// programs and git (mailsplit, am) read them: separator lines
// "From <sender address> <asctime date>" and LF line ends.
//
// Mailboxes in the wild write separator lines in many forms (a date without
// seconds, a zone before the year, a sender that is no address, CR LF line
// ends); a reader that checks the form refuses those. The saved message
// files keep every message as it came; only the thread mailboxes are
// written in this form.
#ifndef CORVANE_RAW_MAILBOX_FORM_H
#define CORVANE_RAW_MAILBOX_FORM_H

#include <string>
#include <string_view>

// The sender written when a separator line names no address.
constexpr std::string_view unknown_sender = "MAILER-DAEMON";

// The date written when a separator line holds none that can be read.
constexpr std::string_view unknown_date = "Thu Jan  1 00:00:00 1970";

// `stored`, a separator line as a mailbox held it (with or without its line
// end), in the form "From <sender> <Www Mmm dd hh:mm:ss yyyy>\n": the
// sender is its first word when that holds an "@", else unknown_sender;
// the date is read from the words after it (a month, a day, a time with or
// without seconds, then a year, zones around it passed over), seconds 00
// when missing, the weekday kept when it names one, else the date's own;
// unknown_date when no date can be read. A line in that form already comes
// back unchanged.
// Examples: "From ann@x.org Wed Feb  9 22:02 MET 2000\r\n" ->
//   "From ann@x.org Wed Feb  9 22:02:00 2000\n";
//   "From - Mon Jan 01 00:00:00 2024\n" ->
//   "From MAILER-DAEMON Mon Jan  1 00:00:00 2024\n".
std::string mailbox_separator(std::string_view stored);

// Appends `text`, a message's lines, to `out` with its CR LF line ends as
// LF and quoted as mboxrd (append_mboxrd_quoted). A CR not before a LF
// stays.
void append_mailbox_text(std::string& out, std::string_view text);

#endif
