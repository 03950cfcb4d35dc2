/*
 * Decodes the text of one encoded word in two steps: q_bytes or b_bytes turns it into bytes, then
 * the charset turns those into UTF-8. Either step may refuse, and the caller then gets nullopt
 * instead of partly decoded text. The functions share no state.
 */
#include "mime/encoded_word.h"

#include <glib.h>

#include "mime/utf8_text.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> q_bytes(std::string_view text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    if (c == '_') {
      bytes += ' ';
    } else if (c == '=') {
      // A digit past the end counts as -1, so a text ending in "=" or "=E" is refused; "=E9" gives
      // 14 * 16 + 9 = 233.
      int high = at + 1 < text.size() ? hex_value(text[at + 1]) : -1;
      int low = at + 2 < text.size() ? hex_value(text[at + 2]) : -1;
      if (high < 0 || low < 0) return std::nullopt;
      bytes += static_cast<char>(high * 16 + low);
      at += 2;
    } else {
      bytes += c;
    }
  }
  return bytes;
}

bool is_base64_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// Padding may only end the text, and may be left out.
std::optional<std::string> b_bytes(std::string_view text) {
  std::string letters;
  bool padded = false;
  for (char c : text) {
    if (is_blank(c)) continue;
    if (c == '=') {
      padded = true;
    } else if (!is_base64_letter(c) || padded) {
      return std::nullopt;
    }
    letters += c;
  }
  // One letter past whole groups of four holds no whole byte.
  if (letters.size() % 4 == 1) return std::nullopt;
  while (letters.size() % 4 != 0) letters += '=';
  // The decoder may need up to three bytes more than the whole groups hold. "QQ", padded to
  // "QQ==", gets 4 * 3 / 4 + 3 = 6 bytes here and is cut to the 1 decoded below.
  std::string bytes(letters.size() * 3 / 4 + 3, '\0');
  gint state = 0;
  guint save = 0;
  gsize length = g_base64_decode_step(letters.data(), letters.size(),
                                      reinterpret_cast<guchar*>(bytes.data()), &state, &save);
  bytes.resize(length);
  return bytes;
}

}  // namespace

std::optional<std::string> decode_word_strictly(std::string_view charset, char encoding,
                                                std::string_view text) {
  std::optional<std::string> bytes;
  if (encoding == 'Q' || encoding == 'q')
    bytes = q_bytes(text);
  else if (encoding == 'B' || encoding == 'b')
    bytes = b_bytes(text);
  // An encoding letter other than Q or B also ends here; an empty text does not, as it decodes to
  // zero bytes.
  if (!bytes) return std::nullopt;
  return convert_exactly(*bytes, charset.substr(0, charset.find('*')));
}
