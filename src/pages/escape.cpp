/*
 * Escapes text for HTML by turning <, > and & into entities, appended to a caller's string or
 * returned as a new one; quotes pass unchanged.
 */
#include "pages/escape.h"

void append_escaped_html(std::string& out, std::string_view text) {
  // Runs of plain text go over in one piece.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '&': entity = "&amp;"; break;
      default: continue;
    }
    // With "a<b", i is 1 here: "a" goes out, then the entity, and plain becomes 2, so the append
    // after the loop adds "b".
    out.append(text.data() + plain, i - plain);
    out += entity;
    plain = i + 1;
  }
  out.append(text.data() + plain, text.size() - plain);
}

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped_html(out, text);
  return out;
}
