/*
 * Cuts a header comment line's value out by its outermost quotes, as a view without copying.
 */
#include "update/comment_values.h"

std::string_view comment_value(std::string_view line) {
  std::size_t first = line.find('"');
  if (first == std::string_view::npos) return {};
  std::size_t last = line.rfind('"');
  if (last == first) return line.substr(first + 1);
  return line.substr(first + 1, last - first - 1);
}
