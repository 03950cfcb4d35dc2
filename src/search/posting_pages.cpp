/*
 * Cuts newest-first posting lists into pages and converts them to and from decimal text. The
 * cutting, the search for a page and the differences in the text all rely on the list being in
 * posting_order already; nothing here sorts. Nor does cut_at_boundaries check the length of a
 * list, so leaving short lists whole is up to its caller.
 */
#include "search/posting_pages.h"

#include <algorithm>
#include <charconv>

namespace {

void append_number(std::string& out, std::int64_t value) {
  // A 64-bit number takes at most 20 characters with its sign, so to_chars has room enough.
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

bool is_boundary(std::int32_t number, std::size_t per_page) {
  // A mix that spreads consecutive numbers (lowbias32), so that boundaries
  // fall one in per_page apart in any list, not only in lists of
  // consecutive messages.
  auto x = static_cast<std::uint32_t>(number);
  // Unsigned arithmetic makes the products wrap and the shifts bring in zeros. 0 stays 0
  // throughout, so message 0 is a boundary for any per_page.
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x % per_page == 0;
}

std::vector<std::vector<std::int32_t>> cut_at_boundaries(const std::vector<std::int32_t>& list,
                                                         std::size_t per_page) {
  // The first part exists before the loop, so there is one for the row even when the list is
  // empty.
  std::vector<std::vector<std::int32_t>> parts(1);
  for (std::int32_t n : list) {
    if (is_boundary(n, per_page)) parts.emplace_back();
    parts.back().push_back(n);
  }
  return parts;
}

std::size_t page_reached(const std::vector<std::int32_t>& page_heads, std::int32_t added,
                         const posting_order& order) {
  // The heads that come before the posting or are it.
  auto end = std::partition_point(page_heads.begin(), page_heads.end(),
                                  [&](std::int32_t head) { return !order(added, head); });
  return static_cast<std::size_t>(end - page_heads.begin());
}

void append_postings(std::string& out, std::span<const std::int32_t> list,
                     const std::vector<std::int64_t>& seconds) {
  std::int64_t seconds_before = 0;
  std::int32_t number_before = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::int64_t s = seconds[static_cast<std::size_t>(list[i])];
    if (i > 0) out += ',';
    append_number(out, i == 0 ? s : seconds_before - s);
    out += ',';
    // This difference can be negative, as a late message may have a high number and an old date: 5
    // at 900, then 8 at 800, gives "900,5,100,-3".
    append_number(out, i == 0 ? list[i] : number_before - list[i]);
    seconds_before = s;
    number_before = list[i];
  }
}

std::vector<std::int32_t> decode_postings(std::string_view text) {
  // With no room for any number, no date is noted.
  std::vector<std::int64_t> none;
  return decode_postings(text, none);
}

std::vector<std::int32_t> decode_postings(std::string_view text, std::vector<std::int64_t>& dates) {
  std::vector<std::int32_t> list;
  std::int64_t seconds = 0;
  std::int32_t number = 0;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t index = 0; at < end; ++index) {
    std::int64_t value = 0;
    // On a character it can't read, from_chars stays put; the step below then passes it, so the
    // loop still ends.
    at = std::from_chars(at, end, value).ptr;
    if (at < end) ++at;  // the comma
    // Even places hold dates, odd ones numbers: "900,5,100,3" gives 900 and 5, then 900 - 100 =
    // 800 and 5 - 3 = 2.
    if (index % 2 == 0) {
      seconds = index == 0 ? value : seconds - value;
      continue;
    }
    number = index == 1 ? static_cast<std::int32_t>(value) : static_cast<std::int32_t>(number - value);
    list.push_back(number);
    if (number >= 0 && static_cast<std::size_t>(number) < dates.size())
      dates[static_cast<std::size_t>(number)] = seconds;
  }
  return list;
}
