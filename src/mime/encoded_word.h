// The text of one encoded word ("=?charset?Q?text?=") decoded strictly,
// for words that RFC 2047 does not allow but mail programs write all the
// same and their readers decode.
#ifndef CORVANE_MIME_ENCODED_WORD_H
#define CORVANE_MIME_ENCODED_WORD_H

#include <optional>
#include <string>
#include <string_view>

// The UTF-8 text of an encoded word's `text` in `encoding` ("Q" or "B", any
// case) and `charset` (an RFC 2231 language suffix, "*en", is ignored).
// Blanks and tabs in the text are tolerated: in Q text they stand for
// themselves, in B text they are skipped. nullopt when the text is not
// valid in its encoding (an "=" without two hex digits after it, a
// character outside base64) or its bytes are not valid in the charset.
// Example: ("ISO-8859-1", 'Q', " L=E9o=20T") -> " L\u00e9o T".
std::optional<std::string> decode_word_strictly(std::string_view charset, char encoding,
                                                std::string_view text);

#endif
