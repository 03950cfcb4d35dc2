/*
 * Turns bytes into code points and code points into two kinds of escaped output. Both text writers
 * walk their input with read_code_point, which moves the shared position forward by at least one
 * byte on each call, so their loops end on any input. Invalid bytes reach them as
 * replacement_character, and so neither writer needs a check of its own for malformed UTF-8.
 */
#include "page_format/code_points.h"

#include <cstdio>

namespace {

constexpr char32_t max_code_point = 0x10FFFF;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence a lead byte opens and the smallest code point
// it may encode (anything below is an overlong form); 0 for a byte that
// opens none.
struct sequence_shape {
  std::size_t length;
  char32_t smallest;
};

sequence_shape shape_of(unsigned char lead) {
  if (lead < 0x80) return {1, 0};
  if ((lead & 0xE0) == 0xC0) return {2, 0x80};
  if ((lead & 0xF0) == 0xE0) return {3, 0x800};
  if ((lead & 0xF8) == 0xF0) return {4, 0x10000};
  return {0, 0};
}

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Surrogates need no test here, since read_code_point never returns one.
bool allowed_in_xml(char32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return c != 0xFFFE && c != 0xFFFF;
}

void append_unicode_escape(std::string& out, unsigned value) {
  char escape[16];
  std::snprintf(escape, sizeof escape, "\\u%04x", value);
  out += escape;
}

}  // namespace

char32_t read_code_point(std::string_view text, std::size_t& at) {
  auto lead = static_cast<unsigned char>(text[at]);
  sequence_shape shape = shape_of(lead);
  if (shape.length == 1) {
    ++at;
    return lead;
  }
  // Because `at` is below the size, the subtraction cannot wrap; a sequence cut off by the end of
  // the text is refused before its missing bytes are read.
  if (shape.length == 0 || text.size() - at < shape.length) {
    ++at;
    return replacement_character;
  }
  // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For
  // "\xc3\xa9", 0xC3 gives 3, and 3 << 6 | 0x29 is 0xE9.
  char32_t c = lead & (0x7F >> shape.length);
  for (std::size_t i = 1; i < shape.length; ++i) {
    auto byte = static_cast<unsigned char>(text[at + i]);
    if (!is_continuation(byte)) {
      // Only the lead is consumed, so the byte that broke the sequence is read afresh: "\xc3<"
      // gives U+FFFD and then "<", which still gets escaped.
      ++at;
      return replacement_character;
    }
    c = (c << 6) | (byte & 0x3F);
  }
  if (c < shape.smallest || c > max_code_point || is_surrogate(c)) {
    ++at;
    return replacement_character;
  }
  at += shape.length;
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void append_xml_text(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = read_code_point(text, at);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (allowed_in_xml(c)) append_utf8(out, c);
    }
  }
}

void append_script_string(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = read_code_point(text, at);
    bool plain = c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '<' && c != '>' &&
                 c != '&' && c != '\'';
    if (plain) {
      out += static_cast<char>(c);
    } else if (c < 0x10000) {
      append_unicode_escape(out, static_cast<unsigned>(c));
    } else {
      char32_t v = c - 0x10000;
      append_unicode_escape(out, static_cast<unsigned>(0xD800 + (v >> 10)));
      append_unicode_escape(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
    }
  }
  out += '"';
}
