// Taking the values of a message out of its header lines and subject.
//
// Each operation is one forgiving pass over one line; none fails, and every
// value is cut at its bound. Lines normally end with their newline (the last
// line of an input may lack it).
#ifndef CORVANE_MAILBOX_EXTRACT_H
#define CORVANE_MAILBOX_EXTRACT_H

#include <string>
#include <string_view>

// The value of a "Date:" line, cut at 79, or "(no date)" when the value is
// empty or one character.
std::string extract_date(std::string_view line);

// The date of a separator ("From ") line from its first day name on, a
// blank and the run's zone name; a time without seconds gets ":00" and the
// current year. Empty when no day name occurs. Cut to 79 in all.
std::string extract_from_line_date(std::string_view line);

// The sender of a "From:" line: fills `email` first, then `name`.
// "(no email)" / "(no name)" when the line has neither address nor comment.
void extract_sender(std::string_view line, std::string& name, std::string& email);

// The id of a "Message-Id:" line, from after its first "<" to ">", without
// backslashes, cut at 79.
std::string extract_message_id(std::string_view line);

// The id of a "Message-Id:" line as extract_message_id takes it, not cut.
std::string extract_whole_message_id(std::string_view line);

// The value of a "Subject:" line, cut at 99, trailing white space removed;
// "(no subject)" when empty or "Re:" in any case.
std::string extract_subject(std::string_view line);

// The value of a "Subject:" line as extract_subject takes it, not cut.
std::string extract_whole_subject(std::string_view line);

// The reference of an "In-Reply-To:" line or its continuation: a "dated: "
// phrase, an id in angle brackets, or a "sage of " date; possibly empty.
std::string extract_reply_reference(std::string_view line);

// The subject after its last "Re:" or "re:" prefix, trimmed; the subject
// unchanged when it has neither.
std::string strip_reply_prefix(std::string_view subject);

// Fills an empty `reference` from a subject holding "Re: " or "re: ": the
// text after the subject's first colon. Leaves it unchanged otherwise.
void reply_reference_from_subject(std::string& reference, std::string_view subject);

#endif
