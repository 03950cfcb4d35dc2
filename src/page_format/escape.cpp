#include "page_format/escape.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Page text is mostly plain: it is scanned sixteen bytes at a time, and
// only the places of the three characters are looked at one by one.
constexpr std::size_t group_size = 16;

// A bit per byte of the group at `group`, set where the byte is "<", ">"
// or "&" (the lowest bit for the first byte).
unsigned special_bytes(const char* group) {
#if defined(__SSE2__)
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group));
  __m128i less = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'));
  __m128i greater = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>'));
  __m128i ampersand = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&'));
  __m128i hits = _mm_or_si128(_mm_or_si128(less, greater), ampersand);
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
#else
  unsigned mask = 0;
  for (std::size_t k = 0; k < group_size; ++k) {
    char c = group[k];
    if (c == '<' || c == '>' || c == '&') mask |= 1u << k;
  }
  return mask;
#endif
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
  const char* data = text.data();
  std::size_t plain = 0;
  auto escape_at = [&](std::size_t at) {
    out.append(data + plain, at - plain);
    out += entity_for(data[at]);
    plain = at + 1;
  };
  std::size_t i = 0;
  for (; text.size() - i >= group_size; i += group_size) {
    for (unsigned mask = special_bytes(data + i); mask != 0; mask &= mask - 1)
      escape_at(i + static_cast<std::size_t>(std::countr_zero(mask)));
  }
  if (i < text.size()) {
    // The last bytes, padded with zeros to a whole group.
    char last[group_size] = {};
    std::memcpy(last, data + i, text.size() - i);
    for (unsigned mask = special_bytes(last); mask != 0; mask &= mask - 1)
      escape_at(i + static_cast<std::size_t>(std::countr_zero(mask)));
  }
  out.append(data + plain, text.size() - plain);
}

std::size_t escaped_html_size(std::string_view text) {
  const char* data = text.data();
  std::size_t size = text.size();
  // The three entities are three ("&lt;", "&gt;") or four ("&amp;") bytes
  // longer than their character.
  auto add = [&](const char* group, unsigned mask) {
    for (; mask != 0; mask &= mask - 1)
      size += group[std::countr_zero(mask)] == '&' ? 4 : 3;
  };
  std::size_t i = 0;
  for (; text.size() - i >= group_size; i += group_size) add(data + i, special_bytes(data + i));
  if (i < text.size()) {
    char last[group_size] = {};
    std::memcpy(last, data + i, text.size() - i);
    add(last, special_bytes(last));
  }
  return size;
}

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped_html(out, text);
  return out;
}

namespace {

struct entity {
  std::string_view text;
  char character;
};

constexpr entity entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};

}  // namespace

std::string unescape_html(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const entity& e : entities) {
        if (text.substr(i, e.text.size()) == e.text) {
          out += e.character;
          i += e.text.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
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
