/*
 * Cuts the quoted value out of a comment line and turns three HTML entities back into their
 * characters.
 */
#include "update/comment_values.h"

namespace {

struct entity {
  std::string_view text;
  char character;
};

constexpr entity entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};

}  // namespace

std::string_view comment_value(std::string_view line) {
  std::size_t first = line.find('"');
  if (first == std::string_view::npos) return {};
  // Searching from the end keeps quotes inside the value: "a"b" gives a"b.
  std::size_t last = line.rfind('"');
  // With a single quote, the rest of the line is the value.
  if (last == first) return line.substr(first + 1);
  return line.substr(first + 1, last - first - 1);
}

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
          // Stepping past the whole entity decodes it only once: &amp;lt; becomes &lt;, not <.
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
