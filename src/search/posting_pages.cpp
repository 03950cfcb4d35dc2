#include "search/posting_pages.h"

#include <algorithm>
#include <charconv>

namespace {

void append_number(std::string& out, std::int64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

cut_postings cut_into_pages(const std::vector<std::int32_t>& list, std::size_t pages_below,
                            std::size_t per_page) {
  cut_postings cut;
  std::size_t count = list.size() + pages_below * per_page;
  std::size_t full = count == 0 ? 0 : (count - 1) / per_page;
  std::size_t new_pages = full > pages_below ? full - pages_below : 0;
  std::size_t newest = list.size() - new_pages * per_page;
  cut.newest.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(newest));
  for (std::size_t start = newest; start < list.size(); start += per_page)
    cut.pages.emplace_back(list.begin() + static_cast<std::ptrdiff_t>(start),
                           list.begin() + static_cast<std::ptrdiff_t>(start + per_page));
  return cut;
}

std::size_t pages_reached(const std::vector<std::int32_t>& page_heads, std::int32_t added,
                          const posting_order& order) {
  auto end = std::partition_point(page_heads.begin(), page_heads.end(),
                                  [&](std::int32_t head) { return order(head, added); });
  return static_cast<std::size_t>(end - page_heads.begin());
}

void append_postings(std::string& out, const std::vector<std::int32_t>& list,
                     const std::vector<std::int64_t>& seconds) {
  std::int64_t seconds_before = 0;
  std::int32_t number_before = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::int64_t s = seconds[static_cast<std::size_t>(list[i])];
    if (i > 0) out += ',';
    append_number(out, i == 0 ? s : seconds_before - s);
    out += ',';
    append_number(out, i == 0 ? list[i] : number_before - list[i]);
    seconds_before = s;
    number_before = list[i];
  }
}

std::vector<std::int32_t> decode_postings(std::string_view text) {
  std::vector<std::int32_t> list;
  std::int32_t number = 0;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t index = 0; at < end; ++index) {
    std::int64_t value = 0;
    at = std::from_chars(at, end, value).ptr;
    if (at < end) ++at;  // the comma
    if (index % 2 == 0) continue;
    number = index == 1 ? static_cast<std::int32_t>(value) : static_cast<std::int32_t>(number - value);
    list.push_back(number);
  }
  return list;
}
