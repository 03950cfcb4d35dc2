#include "mime/header_text.h"

#include <optional>

#include "mime/encoded_word.h"
#include "mime/header_scan.h"
#include "mime/mime_library.h"
#include "mime/utf8_text.h"

namespace {

std::string owned_text(char* text) {
  std::string out = text == nullptr ? std::string() : std::string(text);
  g_free(text);
  return out;
}

std::string trimmed(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(start, end - start + 1));
}

// Whether the library gives `text` back as it is: ASCII without encoded
// words, and without a NUL byte, where the library's C string would end.
bool decodes_to_itself(std::string_view text) {
  if (text.find("=?") != std::string_view::npos) return false;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == 0 || byte >= 0x80) return false;
  }
  return true;
}

// Most header text is plain ASCII, which is spared the library's parse.
std::string library_decoded(const std::string& text) {
  if (decodes_to_itself(text)) return text;
  return owned_text(g_mime_utils_header_decode_text(mime_parser_options(), text.c_str()));
}

bool has_blank(std::string_view text) { return text.find_first_of(" \t") != std::string_view::npos; }

// An encoded word ("=?charset?X?text?=") found in a header value.
struct encoded_word {
  std::size_t end = std::string_view::npos;  // npos: no word starts there
  // The decoded text of a word whose text holds blanks; such a word is
  // decoded here, the others by the library.
  std::optional<std::string> spaced_text;
};

// The encoded word that starts at `start`. A word whose text holds blanks
// counts only when it decodes to text valid in its charset; anywhere else
// a blank ends the word.
encoded_word encoded_word_at(std::string_view raw, std::size_t start) {
  std::size_t charset_end = raw.find('?', start + 2);
  if (charset_end == std::string_view::npos || charset_end + 2 >= raw.size()) return {};
  if (raw[charset_end + 2] != '?') return {};
  std::size_t text_end = raw.find("?=", charset_end + 3);
  if (text_end == std::string_view::npos) return {};
  if (has_blank(raw.substr(start, charset_end + 3 - start))) return {};
  std::string_view text = raw.substr(charset_end + 3, text_end - charset_end - 3);
  if (!has_blank(text)) return {text_end + 2, std::nullopt};
  if (text.find('?') != std::string_view::npos) return {};
  std::string_view charset = raw.substr(start + 2, charset_end - start - 2);
  std::optional<std::string> decoded = decode_word_strictly(charset, raw[charset_end + 1], text);
  if (!decoded) return {};
  return {text_end + 2, std::move(decoded)};
}

bool is_white(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// Each encoded word goes to the library on its own: given two adjacent
// base64 words of one charset, the library decodes them as one stream, and
// when the first ends in "=" padding the second is lost. White space
// between two encoded words is dropped, as the words are joined.
std::string decode_words(std::string_view raw) {
  std::string out;
  bool after_word = false;
  std::size_t at = 0;
  while (at < raw.size()) {
    std::size_t start = raw.find("=?", at);
    if (start == std::string_view::npos) {
      out += library_decoded(std::string(raw.substr(at)));
      break;
    }
    encoded_word word = encoded_word_at(raw, start);
    if (word.end == std::string_view::npos) {
      out += library_decoded(std::string(raw.substr(at, start + 2 - at)));
      after_word = false;
      at = start + 2;
      continue;
    }
    std::string_view gap = raw.substr(at, start - at);
    if (!(after_word && is_white(gap))) out += library_decoded(std::string(gap));
    if (word.spaced_text)
      out += *word.spaced_text;
    else
      out += library_decoded(std::string(raw.substr(start, word.end - start)));
    after_word = true;
    at = word.end;
  }
  return out;
}

std::string unfolded(const char* raw) {
  if (raw == nullptr) return {};
  return trimmed(owned_text(g_mime_utils_header_unfold(raw)));
}

}  // namespace

std::vector<mime_header> headers_of(GMimeObject* object, std::span<const std::string_view> wanted) {
  std::vector<mime_header> headers;
  GMimeHeaderList* list = g_mime_object_get_header_list(object);
  int count = g_mime_header_list_get_count(list);
  headers.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    GMimeHeader* header = g_mime_header_list_get_header_at(list, i);
    const char* raw_name = g_mime_header_get_name(header);
    std::string_view name = raw_name == nullptr ? "" : raw_name;
    if (!is_wanted_header(name, wanted)) continue;
    headers.push_back({std::string(name), unfolded(g_mime_header_get_raw_value(header))});
  }
  return headers;
}

std::vector<mime_header> read_header_block(std::string_view block,
                                           std::span<const std::string_view> wanted) {
  if (std::optional<std::vector<mime_header>> headers = scan_header_block(block, wanted))
    return std::move(*headers);
  return library_header_block(block, wanted);
}

std::vector<mime_header> library_header_block(std::string_view block,
                                              std::span<const std::string_view> wanted) {
  std::string text(block);
  text += "\n";  // the blank line that ends the block, whether it had one or not
  // Read as a part, not a message: the headers are all that is wanted, and
  // a message would also parse every address list.
  GMimeStream* stream = stream_over(text);
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeObject* part = g_mime_parser_construct_part(parser, mime_parser_options());
  std::vector<mime_header> headers;
  if (part != nullptr) {
    headers = headers_of(part, wanted);
    g_object_unref(part);
  }
  g_object_unref(parser);
  g_object_unref(stream);
  return headers;
}

std::string decode_header_text(std::string_view raw) {
  return blank_controls(valid_utf8(decode_words(raw)));
}

bool library_decodes_alike(std::string_view raw) {
  return blank_controls(valid_utf8(library_decoded(std::string(raw)))) == decode_header_text(raw);
}

std::string clean_header_text(std::string_view raw) {
  return blank_controls(convert_to_utf8(raw, ""));
}
