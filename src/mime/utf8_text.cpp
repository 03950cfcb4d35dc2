#include "mime/utf8_text.h"

#include <gmime/gmime.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "mime/mime_library.h"

namespace {

constexpr std::size_t conversion_chunk = 4096;

// The length of the valid UTF-8 sequence at `at`, or 0 when none starts there.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  const char* end = nullptr;
  std::size_t left = text.size() - at;
  std::size_t length = left < 4 ? left : 4;
  // g_utf8_validate stops at the first invalid byte: one character at a time
  // tells its length.
  for (std::size_t n = 1; n <= length; ++n) {
    if (g_utf8_validate(text.data() + at, static_cast<gssize>(n), &end)) return n;
  }
  return 0;
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool is_undeclared(std::string_view charset) {
  return charset.empty() || same_name(charset, "us-ascii");
}

// Converts with iconv, one U+FFFD for each byte iconv cannot read;
// `exact` is cleared when there was one.
std::string convert_with(GIConv converter, std::string_view bytes, bool& exact) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  char* in = const_cast<char*>(bytes.data());
  gsize in_left = bytes.size();
  char buffer[conversion_chunk];
  while (in_left > 0) {
    char* to = buffer;
    gsize to_left = sizeof buffer;
    gsize done = g_iconv(converter, &in, &in_left, &to, &to_left);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done != static_cast<gsize>(-1)) continue;
    if (errno == E2BIG) continue;
    // An invalid or cut-off sequence: one replacement, and on after it.
    exact = false;
    out += replacement_character;
    ++in;
    --in_left;
    g_iconv(converter, nullptr, nullptr, nullptr, nullptr);
  }
  char* to = buffer;
  gsize to_left = sizeof buffer;
  g_iconv(converter, nullptr, nullptr, &to, &to_left);  // the end of a shifted state
  out.append(buffer, static_cast<std::size_t>(to - buffer));
  return out;
}

// The bytes as UTF-8 through iconv; nullopt when iconv knows no such
// charset. `exact` is cleared when a byte was not valid in the charset.
std::optional<std::string> convert_named(std::string_view bytes, const std::string& charset,
                                         bool& exact) {
  mime_parser_options();  // the charset tables are set up by the library's start
  GIConv converter = reinterpret_cast<GIConv>(g_mime_iconv_open("UTF-8", charset.c_str()));
  if (converter == reinterpret_cast<GIConv>(-1)) return std::nullopt;
  std::string out = convert_with(converter, bytes, exact);
  g_mime_iconv_close(reinterpret_cast<iconv_t>(converter));
  // iconv writes what the charset maps to, which is valid UTF-8; checking
  // keeps a converter's oddity (and a NUL) from reaching a page.
  if (!is_valid_utf8(out)) {
    exact = false;
    return valid_utf8(out);
  }
  return out;
}

std::optional<std::string> convert_named(std::string_view bytes, const std::string& charset) {
  bool exact = true;
  return convert_named(bytes, charset, exact);
}

// The ASCII of `bytes`, every other byte (and NUL) as U+FFFD.
std::string ascii_only(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    if (c != '\0' && static_cast<unsigned char>(c) < 0x80)
      out += c;
    else
      out += replacement_character;
  }
  return out;
}

// Charsets in which ASCII bytes stand for themselves. Others (UTF-7,
// ISO-2022-JP, HZ) spell other characters in ASCII bytes.
bool keeps_ascii(std::string_view charset) {
  return is_undeclared(charset) || same_name(charset, "utf-8") || same_name(charset, "utf8") ||
         (charset.size() > 9 && same_name(charset.substr(0, 9), "iso-8859-")) ||
         (charset.size() > 8 && same_name(charset.substr(0, 8), "windows-"));
}

bool is_plain_ascii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool is_blanked(std::uint32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x200E || code == 0x200F ||
         code == 0x2028 || code == 0x2029 || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  // Most text is ASCII without NUL bytes, which a plain scan tells.
  bool ascii = true;
  for (char c : text) ascii &= c != '\0' && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return true;
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) &&
         text.find('\0') == std::string_view::npos;
}

std::string valid_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t at = 0; at < text.size();) {
    const char* end = nullptr;
    g_utf8_validate(text.data() + at, static_cast<gssize>(text.size() - at), &end);
    std::size_t good = static_cast<std::size_t>(end - (text.data() + at));
    out.append(text.substr(at, good));
    at += good;
    if (at == text.size()) break;
    // A NUL byte stops g_utf8_validate too; it is no text for a page.
    std::size_t length = text[at] == '\0' ? 0 : sequence_length(text, at);
    if (length == 0) {
      out += replacement_character;
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string convert_to_utf8(std::string_view bytes, std::string_view charset) {
  if (keeps_ascii(charset) && is_plain_ascii(bytes)) return std::string(bytes);
  if (!is_undeclared(charset)) {
    if (same_name(charset, "utf-8") || same_name(charset, "utf8")) return valid_utf8(bytes);
    std::optional<std::string> converted = convert_named(bytes, std::string(charset));
    // What the bytes of an unknown charset mean cannot be known: only
    // ASCII is taken as such.
    return converted ? *converted : ascii_only(bytes);
  }
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return convert_named(bytes, "windows-1252").value_or(ascii_only(bytes));
}

std::optional<std::string> convert_exactly(std::string_view bytes, std::string_view charset) {
  // iconv reads an empty name as the locale's charset.
  if (charset.empty()) return std::nullopt;
  if (same_name(charset, "utf-8") || same_name(charset, "utf8")) {
    if (!is_valid_utf8(bytes)) return std::nullopt;
    return std::string(bytes);
  }
  bool exact = true;
  std::optional<std::string> converted = convert_named(bytes, std::string(charset), exact);
  if (!converted || !exact) return std::nullopt;
  return converted;
}

std::string_view cut_utf8(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  // Step back over continuation bytes to the start of the cut character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string blank_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    auto lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0x20 && lead < 0x7F) {
      // A stretch of printable ASCII is copied whole.
      std::size_t end = at + 1;
      while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x20 &&
             static_cast<unsigned char>(text[end]) < 0x7F)
        ++end;
      out.append(text.substr(at, end - at));
      at = end;
      continue;
    }
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > text.size()) length = text.size() - at;
    std::uint32_t code = lead < 0x80 ? lead : g_utf8_get_char(text.data() + at);
    if (is_blanked(code))
      out += ' ';
    else
      out.append(text.substr(at, length));
    at += length;
  }
  return out;
}
