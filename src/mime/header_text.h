// Header values of MIME mail as text.
#ifndef CORVANE_MIME_HEADER_TEXT_H
#define CORVANE_MIME_HEADER_TEXT_H

#include <gmime/gmime.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mime/mime_header.h"

// The headers of a header block (the lines before the blank line that
// ends it), in their order. Continuation lines belong to their header.
// Only headers named in `wanted` (any case) are given, all when it is
// empty: unfolding the others (Received, DKIM-Signature) would be wasted.
std::vector<mime_header> read_header_block(std::string_view block,
                                           std::span<const std::string_view> wanted = {});

// The headers of a header block as the MIME library reads them, as
// read_header_block; that one gives the library's reading only for blocks
// that scan_header_block leaves to it, and is faster for the others.
std::vector<mime_header> library_header_block(std::string_view block,
                                              std::span<const std::string_view> wanted = {});

// The headers of a parsed object, as read_header_block gives them.
std::vector<mime_header> headers_of(GMimeObject* object,
                                    std::span<const std::string_view> wanted = {});

// A header value as one line of UTF-8 text: encoded words decoded
// (adjacent ones joined), 8-bit bytes read as UTF-8 when valid else as
// windows-1252, and every control character (line ends included) and
// bidirectional control replaced by a blank.
// Example: "=?iso-8859-1?Q?Ren=E9?= <r@x>" -> "René <r@x>".
std::string decode_header_text(std::string_view raw);

// True when the MIME library, decoding all the encoded words of `raw` in one
// pass as it does in the names its address parser reads, gives what
// decode_header_text gives. It does not
// for adjacent base64 words of which the first ends in "=" padding (the
// library loses the second), nor for a word whose text holds blanks and is
// not valid in its charset (the library decodes it all the same).
bool library_decodes_alike(std::string_view raw);

// A header value that carries no encoded words (an id, a date) as one line
// of UTF-8 text: 8-bit bytes and control characters as decode_header_text
// treats them.
std::string clean_header_text(std::string_view raw);

#endif
