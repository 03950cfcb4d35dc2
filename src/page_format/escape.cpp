#include "page_format/escape.h"

#include <cstdint>
#include <cstring>

namespace {

// Page text is mostly plain: it is scanned eight bytes at a time, and only
// a group that holds one of the three characters is looked at byte by byte.
constexpr std::uint64_t low_bits = 0x0101010101010101;
constexpr std::uint64_t high_bits = 0x8080808080808080;

// True when a byte of `group` equals `c`: the bytes equal to `c` become zero
// after the exclusive or, and only a zero byte borrows into its high bit
// without having had it set.
constexpr bool holds_byte(std::uint64_t group, unsigned char c) {
  std::uint64_t x = group ^ (low_bits * c);
  return ((x - low_bits) & ~x & high_bits) != 0;
}

bool needs_escape(const char* group_start) {
  std::uint64_t group;
  std::memcpy(&group, group_start, sizeof group);
  return holds_byte(group, '<') || holds_byte(group, '>') || holds_byte(group, '&');
}

std::string_view entity_for(char c) {
  switch (c) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    default: return {};
  }
}

}  // namespace

void append_escaped_html(std::string& out, std::string_view text) {
  // Runs of plain text go over in one piece.
  std::size_t plain = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.size() - i >= sizeof(std::uint64_t) && !needs_escape(text.data() + i)) {
      i += sizeof(std::uint64_t);
      continue;
    }
    std::string_view entity = entity_for(text[i]);
    if (!entity.empty()) {
      out.append(text.data() + plain, i - plain);
      out += entity;
      plain = i + 1;
    }
    ++i;
  }
  out.append(text.data() + plain, text.size() - plain);
}

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped_html(out, text);
  return out;
}

std::string percent_encoded(std::string_view text, std::string_view kept) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                 (byte >= '0' && byte <= '9') || std::string_view("-._~").find(c) != std::string_view::npos ||
                 kept.find(c) != std::string_view::npos;
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    }
  }
  return out;
}

void append_escaped_attribute(std::string& out, std::string_view text) {
  std::size_t start = 0;
  for (std::size_t quote; (quote = text.find('"', start)) != std::string_view::npos;
       start = quote + 1) {
    append_escaped_html(out, text.substr(start, quote - start));
    out += "&quot;";
  }
  append_escaped_html(out, text.substr(start));
}
