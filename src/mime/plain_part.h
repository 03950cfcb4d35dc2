// Telling a part that is plain text as it stands from its headers alone,
// so that it need not be built by the MIME library to be shown.
//
// Most mail is one text/plain part in 7bit or 8bit: the library would
// build the part, find it text/plain with no transfer encoding, and give
// its content unchanged. Headers written in the few common plain forms say
// as much without the library; anything else is left to it.
#ifndef CORVANE_MIME_PLAIN_PART_H
#define CORVANE_MIME_PLAIN_PART_H

#include <optional>
#include <string>
#include <string_view>

// The charset of `part_text`, a part as content_part_text gives it (its
// Content- header lines, a blank line, the body), when its headers make it
// a plain text part that the library would show as it stands: no header,
// or a Content-Type of "text/plain" (any case) whose parameters are only
// charset, format and delsp, each once, written name=value or
// name="value" with a value of letters, digits and "-_.:+" only, after
// ";" and optional blanks; and at most a Content-Transfer-Encoding of 7bit
// or 8bit (any case). "" when no charset is named; nullopt for any other
// part, which the library reads.
// Examples: "\nbody" -> ""; "Content-Type: text/plain; charset=\"UTF-8\"\n\nbody" -> "UTF-8";
// "Content-Type: text/plain; name=a.txt\n\nbody" -> nullopt.
std::optional<std::string> plain_part_charset(std::string_view part_text);

#endif
