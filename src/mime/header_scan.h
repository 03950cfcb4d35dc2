// A quick reading of a plainly written header block, without the MIME
// library.
//
// The library builds a whole part (objects, lists, a parser) to read a
// header block; for the blocks real mail carries, lines of "Name: value"
// and their continuation lines, the same headers are found by a scan of
// the text. Anything else in a block is left to the library.
#ifndef CORVANE_MIME_HEADER_SCAN_H
#define CORVANE_MIME_HEADER_SCAN_H

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mime/mime_header.h"

// The headers of `block` named in `wanted` (any case; all when empty), in
// their order, exactly as read_header_block gives them: the name as
// written, the value with the line ends of folding removed and blanks
// trimmed at both ends. The block ends at its first empty line or at the
// end of the text. nullopt when the block holds a line the scan does not
// read as the library does: a line that is neither "Name:..." (a name of
// printable ASCII without blanks) nor a continuation of a header (a line
// starting with a blank), or a carriage return or NUL byte in a line.
// Example: "Subject: a\n\tb\n\n" -> {{"Subject", "a\tb"}}; "Subject : a\n" -> nullopt.
std::optional<std::vector<mime_header>> scan_header_block(std::string_view block,
                                                          std::span<const std::string_view> wanted);

// The part a message's body makes, as text the library reads as a part:
// the message's header lines whose names begin "Content-" (any case), with
// their continuation lines, a blank line, then the body. Reading that
// part gives what the library reads as the message's own part, without
// building the message's other headers. nullopt when scan_header_block
// leaves the message's header block to the library.
// Example: "Subject: s\nContent-Type: text/html\n\n<p>" -> "Content-Type: text/html\n\n<p>".
std::optional<std::string> content_part_text(std::string_view message);

#endif
