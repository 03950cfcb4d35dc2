/*
 * Turns message, thread and part numbers into the file names and links of the archive. One helper
 * formats the numbers; the other functions add an extension, the thread folder or a section mark.
 */
#include "archive_dir/page_names.h"

#include <charconv>
#include <string>
#include <string_view>

namespace {

// As "%.4d" and `extension` format it: at least four digits, a minus sign
// before them.
std::string numbered_name(std::int32_t n, std::string_view extension) {
  char digits[16];
  // Widened to 64 bits first, because the lowest 32-bit number has no positive counterpart in its
  // own type and negating it there would overflow.
  std::int64_t value = n;
  char* end = std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value).ptr;
  std::size_t count = static_cast<std::size_t>(end - digits);
  std::string name;
  if (value < 0) name += '-';
  // The minus sign is not counted, so -7 gives "-0007".
  if (count < 4) name.append(4 - count, '0');
  name.append(digits, count);
  name += extension;
  return name;
}

}  // namespace

std::string page_name(std::int32_t n) { return numbered_name(n, ".html"); }

std::string saved_message_name(std::int32_t n) { return numbered_name(n, ".txt"); }

std::string thread_mailbox_name(std::int32_t first) {
  return std::string(thread_folder) + "/" + numbered_name(first, ".mbox");
}

std::string thread_page_file(std::int32_t first, std::int32_t part) {
  if (part <= 0) return numbered_name(first, ".html");
  return numbered_name(first, "-" + std::to_string(part + 1) + ".html");
}

std::string thread_page_name(std::int32_t first, std::int32_t part) {
  return std::string(thread_folder) + "/" + thread_page_file(first, part);
}

std::string thread_feed_file(std::int32_t first) { return numbered_name(first, ".atom"); }

std::string thread_feed_name(std::int32_t first) {
  return std::string(thread_folder) + "/" + thread_feed_file(first);
}

std::string thread_section_href(std::int32_t first, std::int32_t place, std::int32_t n) {
  // Whole division picks the part: place 99 is in part 0, place 100 in part 1. The number after
  // "#" is not padded.
  return thread_page_name(first, place / thread_part_messages) + "#" + std::to_string(n);
}
