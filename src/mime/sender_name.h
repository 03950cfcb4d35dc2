// The name of a message's sender, read from its From header as modern
// mail writes it.
#ifndef CORVANE_MIME_SENDER_NAME_H
#define CORVANE_MIME_SENDER_NAME_H

#include <string>
#include <string_view>

// The sender's name in `raw`, a From value unfolded but not decoded, as one
// line of UTF-8 text without blanks at its ends:
//  - the display name that the MIME library's address parser reads, its
//    quoted string unquoted and its parentheses kept:
//    "\"Lincoln, D. E. (Daniel)\" <d@x.org>" -> "Lincoln, D. E. (Daniel)";
//  - else (no display name) the text of the first comment, nested
//    comments kept as written, a comment that holds only another comment
//    giving that one's text: "u at x.org (BXC (Bendix Carstensen))" ->
//    "BXC (Bendix Carstensen)", "u at x.org ( (Ted Harding))" ->
//    "Ted Harding". The library reads no address in the first form, and
//    keeps the outer parentheses of the second, so this part is read here;
//  - else empty, and the caller keeps the name it has.
// Encoded words are decoded as decode_header_text decodes them; where the
// library would decode those of a display name otherwise, the result is
// empty.
std::string sender_name(std::string_view raw);

#endif
