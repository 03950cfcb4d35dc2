/*
 * Keeps a sorted table of checksum pairs that is searched directly in the mapped bytes. Loading
 * checks only the magic and the size, and lookups try the table first, then the pairs added in
 * this run. Publishing writes the table out again in the order the binary search relies on.
 */
#include "archive_dir/message_sums.h"

#include <algorithm>
#include <cstring>

#include "archive_dir/file_checksum.h"
#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "settings/settings.h"

namespace {

constexpr std::string_view magic = "cvsums1\n";
constexpr std::size_t word_bytes = 8;
constexpr std::size_t record_bytes = 2 * word_bytes;

std::uint64_t read_word(const char* at) {
  std::uint64_t value = 0;
  // The cast to unsigned char keeps bytes of 0x80 and up from sign-extending over the higher bits.
  for (std::size_t k = 0; k < word_bytes; ++k)
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(at[k])) << (8 * k);
  return value;
}

void append_word(std::string& out, std::uint64_t value) {
  for (std::size_t k = 0; k < word_bytes; ++k) out.push_back(static_cast<char>(value >> (8 * k)));
}

}  // namespace

std::uint64_t message_id_checksum(std::string_view msgid) {
  return mix_bytes(checksum_seed, msgid);
}

std::string message_sums_text(std::vector<message_sum> sums) {
  std::sort(sums.begin(), sums.end());
  // unique() drops only neighbouring repeats, so it needs the sort before it.
  sums.erase(std::unique(sums.begin(), sums.end()), sums.end());
  std::string out(magic);
  out.reserve(magic.size() + sums.size() * record_bytes);
  for (const message_sum& sum : sums) {
    append_word(out, sum.id);
    append_word(out, sum.body);
  }
  return out;
}

std::optional<message_sums_view> message_sums_view::open(std::string_view bytes) {
  // The magic is tested first so that the subtraction cannot wrap; the magic alone is a valid
  // record of no messages.
  if (!bytes.starts_with(magic) || (bytes.size() - magic.size()) % record_bytes != 0)
    return std::nullopt;
  message_sums_view view;
  view.records_ = bytes.substr(magic.size());
  view.count_ = view.records_.size() / record_bytes;
  return view;
}

message_sum message_sums_view::at(std::size_t k) const {
  const char* record = records_.data() + k * record_bytes;
  return {read_word(record), read_word(record + word_bytes)};
}

bool message_sums_view::holds(const message_sum& sum) const {
  std::size_t low = 0, high = count_;
  while (low < high) {
    std::size_t middle = low + (high - low) / 2;
    // With ids 10, 20, 30 and 20 sought, middle 1 sets high to 1, then middle 0 sets low to 1,
    // where the match is found.
    if (at(middle) < sum)
      low = middle + 1;
    else
      high = middle;
  }
  return low < count_ && at(low) == sum;
}

message_sums::message_sums(const std::string& dir) {
  file_.emplace(path_in_dir(dir, std::string(message_sums_name)), true);
  if (!file_->open()) return;
  // The view points into the mapping of file_, which must therefore live as long as view_ is used.
  view_ = message_sums_view::open(file_->bytes());
  if (!view_)
    fatal_error(
        format_text("The record of the archive's messages \"%s\" is damaged; remove it, or rebuild the archive with -x.",
                    path_in_dir(dir, std::string(message_sums_name)).c_str()));
}

bool message_sums::holds(const message_sum& sum) const {
  if (view_ && view_->holds(sum)) return true;
  return added_.count(sum) != 0;
}

void message_sums::publish(const std::string& dir, bool keep_found) const {
  std::vector<message_sum> sums;
  if (keep_found && view_) {
    sums.reserve(view_->size() + added_.size());
    for (std::size_t k = 0; k < view_->size(); ++k) sums.push_back(view_->at(k));
  }
  // Order and repeats do not matter here, as message_sums_text() sorts and drops duplicates.
  sums.insert(sums.end(), added_.begin(), added_.end());
  publish_file(path_in_dir(dir, std::string(message_sums_name)), message_sums_text(std::move(sums)));
}
