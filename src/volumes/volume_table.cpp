/*
 * Checks the bytes of a volume's table once on opening, then answers lookups from those bytes in
 * place. A search by reference hashes the text, bisects a sorted key array for that hash, and
 * compares the stored text of each match, since different texts can share a hash. Stored fields
 * are escaped and have to be unescaped before they are compared or returned. The window search is
 * looser: it yields candidates that the caller has to check.
 */
#include "volumes/volume_table.h"

#include <algorithm>
#include <cstring>

#include "archive_dir/file_checksum.h"
#include "page_format/escape.h"
#include "store/text_index.h"
#include "volumes/volume_table_layout.h"

using namespace volume_table_layout;

std::optional<volume_table> volume_table::open(std::string_view bytes, bool check_sum) {
  // This size test comes first because the header reads below rely on it.
  if (bytes.size() < header_size + word || !bytes.starts_with(table_magic)) return std::nullopt;
  volume_table table;
  table.bytes_ = bytes;
  auto count = read_raw<std::uint64_t>(bytes, table_magic.size());
  for (std::size_t k = 0; k < section_slots; ++k)
    table.starts_[k] = read_raw<std::uint64_t>(bytes, table_magic.size() + word * (1 + k));
  const auto& s = table.starts_;
  // The first section must begin right behind the header and the last start must leave exactly the
  // checksum word. With the ascending order tested next, that keeps each section inside the bytes.
  if (s[members_section] != header_size || s[section_end] + word != bytes.size()) return std::nullopt;
  for (std::size_t k = 1; k < section_slots; ++k)
    if (s[k] < s[k - 1] || s[k] % word != 0) return std::nullopt;
  // Dividing the section size, rather than multiplying the count, cannot overflow on a huge count.
  if (count > (s[ids_section] - s[members_section]) / sizeof(member_record)) return std::nullopt;
  // The key arrays must hold whole entries, as section() hands them out as spans. With 16-byte
  // entries, a 40-byte section is refused.
  for (std::size_t k = ids_section; k <= windows_section; ++k)
    if ((s[k + 1] - s[k]) % sizeof(key_entry) != 0) return std::nullopt;
  table.count_ = static_cast<std::size_t>(count);
  if (check_sum) {
    std::string_view body = bytes.substr(0, s[section_end]);
    if (read_raw<std::uint64_t>(bytes, s[section_end]) != state_checksum(body)) return std::nullopt;
  }
  return table;
}

namespace {

// Whether the stored text `text` is `plain` once unescaped.
bool stored_equals(std::string_view text, std::string_view plain) {
  // Escaping puts an ampersand wherever it changes a text, so text without one can be compared
  // directly, with no unescaped copy.
  if (text.find('&') == std::string_view::npos) return text == plain;
  return unescape_html(text) == plain;
}

// The member index is not tested here, so callers must keep it below the table's count.
member_record record_at(std::string_view bytes, std::uint64_t start, std::size_t member) {
  return read_raw<member_record>(bytes, start + member * sizeof(member_record));
}

}  // namespace

std::int32_t volume_table::number(std::size_t member) const {
  return record_at(bytes_, starts_[members_section], member).number;
}

std::string_view volume_table::stored(std::size_t member, member_field which) const {
  member_record r = record_at(bytes_, starts_[members_section], member);
  auto k = static_cast<std::size_t>(which);
  std::uint64_t begin = starts_[texts_section] + r.offset[k];
  std::uint64_t end = begin + r.length[k];
  // Opening does not look at the offsets inside records, so a field that would end past the texts
  // reads as empty here.
  if (end > starts_[section_end]) return {};
  return bytes_.substr(begin, r.length[k]);
}

message_fields volume_table::fields(std::size_t member) const {
  message_fields f;
  for (std::size_t k = 0; k < member_field_count; ++k)
    f.*field_members[k] = unescape_html(stored(member, static_cast<member_field>(k)));
  f.dated = record_at(bytes_, starts_[members_section], member).dated;
  return f;
}

file_identity volume_table::identity(std::size_t member) const {
  member_record r = record_at(bytes_, starts_[members_section], member);
  return {r.size, r.mtime_ns, r.inode, r.mode, r.uid, r.gid};
}

bool volume_table::visible(std::size_t member, int bucket) const {
  member_record r = record_at(bytes_, starts_[members_section], member);
  for (std::uint8_t b : r.buckets)
    if (b == bucket) return true;
  return false;
}

std::optional<std::size_t> volume_table::member_of(std::int32_t n) const {
  // Finds the first member whose number is not below n. With numbers 3, 7, 9 and n = 8, low moves
  // to 2, high follows to 2, and the 9 found there is not 8, so the result is nullopt.
  std::size_t low = 0, high = count_;
  while (low < high) {
    std::size_t middle = low + (high - low) / 2;
    if (number(middle) < n)
      low = middle + 1;
    else
      high = middle;
  }
  if (low < count_ && number(low) == n) return low;
  return std::nullopt;
}

std::span<const volume_table::key_entry> volume_table::section(std::size_t which) const {
  std::uint64_t begin = starts_[which];
  std::uint64_t end = starts_[which + 1];
  // Entries are used where they lie, without copying, so the table's bytes must start at an
  // address aligned for 8-byte words.
  return {reinterpret_cast<const key_entry*>(bytes_.data() + begin),
          static_cast<std::size_t>((end - begin) / sizeof(key_entry))};
}

void volume_table::matches(std::size_t section_index, std::uint64_t hash,
                           std::vector<std::uint32_t>& members) const {
  std::span<const key_entry> entries = section(section_index);
  // Equal hashes lie side by side, so the walk from the lower bound ends at the first different
  // hash. Entries naming a member beyond the count are skipped, since opening does not check them.
  auto first = std::lower_bound(entries.begin(), entries.end(), hash,
                                [](const key_entry& e, std::uint64_t h) { return e.hash < h; });
  for (; first != entries.end() && first->hash == hash; ++first)
    if (first->member < count_) members.push_back(first->member);
}

std::int32_t volume_table::best_equal(std::size_t section_index, member_field which,
                                      std::string_view reference, int bucket) const {
  // The scratch list is kept per thread to reuse its memory; it must be cleared because matches()
  // only appends.
  thread_local std::vector<std::uint32_t> found;
  found.clear();
  matches(section_index, text_hash(reference), found);
  std::int32_t best = -1;
  for (std::uint32_t member : found)
    if (stored_equals(stored(member, which), reference) && visible(member, bucket))
      best = std::max(best, number(member));
  return best;
}

std::int32_t volume_table::best_id(std::string_view reference, int bucket) const {
  return best_equal(ids_section, member_field::msgid, reference, bucket);
}

std::int32_t volume_table::best_subject(std::string_view reference, int bucket) const {
  return best_equal(subjects_section, member_field::subject, reference, bucket);
}

std::int32_t volume_table::best_date_inside(std::string_view reference, int bucket) const {
  // The lengths section: has_empty, then three lists with a colon, then
  // one without.
  std::uint64_t at = starts_[lengths_section];
  std::uint64_t end = starts_[texts_section];
  // Reading past the section yields 0, so a list cut short ends up empty or shorter instead of
  // running into the texts.
  auto next_word = [&]() -> std::uint32_t {
    if (at + 4 > end) return 0;
    auto value = read_raw<std::uint32_t>(bytes_, at);
    at += 4;
    return value;
  };
  date_key_lengths lengths;
  lengths.has_empty = next_word() != 0;
  auto read_list = [&](std::vector<std::size_t>& list) {
    // The bound on the position also stops the loop early when the stored count is larger than the
    // section can hold.
    std::uint32_t n = next_word();
    for (std::uint32_t k = 0; k < n && at + 4 <= end; ++k) list.push_back(next_word());
  };
  for (auto& list : lengths.with_colon) read_list(list);
  read_list(lengths.without_colon);

  thread_local prefix_hashes hashes;
  thread_local std::vector<std::uint32_t> found;
  hashes.assign(reference);
  std::int32_t best = -1;
  // Tests one stretch of the reference as a date key. Its hash has to equal the one the key was
  // filed under, so both must be computed alike.
  auto probe = [&](std::size_t begin, std::size_t stop) {
    found.clear();
    matches(date_keys_section, hashes.of(begin, stop), found);
    std::string_view part = reference.substr(begin, stop - begin);
    for (std::uint32_t member : found) {
      // Only a higher number can change the result, so lower ones are dropped before the costly
      // unescaping: with best at 12, member 9 is skipped and 15 is tested.
      if (number(member) <= best) continue;
      // The table stores the whole date, so its key is derived again for the comparison.
      if (date_key(unescape_html(stored(member, member_field::date))) == part && visible(member, bucket))
        best = number(member);
    }
  };
  lengths.for_each_place(reference, probe);
  return best;
}

// Appends without clearing the output, so results of several tables can be gathered in one list.
// Visibility in a bucket is not considered here.
void volume_table::references_equal(std::string_view text, std::vector<std::int32_t>& out) const {
  thread_local std::vector<std::uint32_t> found;
  found.clear();
  matches(references_section, text_hash(text), found);
  for (std::uint32_t member : found)
    if (stored_equals(stored(member, member_field::inreplyto), text)) out.push_back(number(member));
}

void volume_table::references_holding(std::string_view key, std::vector<std::int32_t>& out) const {
  std::optional<std::uint64_t> window = date_key_window(key);
  if (!window) {
    // Short and colon-free keys have no window: every reference that holds
    // the text is a candidate.
    for (std::size_t member = 0; member < count_; ++member) {
      // Unlike the hashed lookups, this scan reads each member's reference, so its cost grows with
      // the volume.
      std::string_view reference = stored(member, member_field::inreplyto);
      // Only a reference with an ampersand needs an unescaped copy. An empty reference is left out
      // explicitly, because an empty key would otherwise be found in it.
      if (reference.find('&') != std::string_view::npos) {
        if (unescape_html(reference).find(key) != std::string::npos) out.push_back(number(member));
      } else if (!reference.empty() && reference.find(key) != std::string_view::npos)
        out.push_back(number(member));
    }
    return;
  }
  thread_local std::vector<std::uint32_t> found;
  found.clear();
  matches(windows_section, *window, found);
  // Sharing a window does not prove that the reference holds the whole key, and the text is not
  // compared here.
  for (std::uint32_t member : found) out.push_back(number(member));
}
