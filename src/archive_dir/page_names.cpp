#include "archive_dir/page_names.h"

#include <charconv>

std::string page_name(std::int32_t n) {
  // As "%.4d.html" formats it: at least four digits, a minus sign before them.
  char digits[16];
  std::int64_t value = n;
  char* end = std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value).ptr;
  std::size_t count = static_cast<std::size_t>(end - digits);
  std::string name;
  if (value < 0) name += '-';
  if (count < 4) name.append(4 - count, '0');
  name.append(digits, count);
  name += ".html";
  return name;
}
