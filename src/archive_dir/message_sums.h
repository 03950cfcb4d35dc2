// The record of the messages an archive holds, "sums.state", by which a run
// tells a copy of a message archived already: a checksum of each
// message's Message-ID with a checksum of its body.
//
// The file is binary: the magic "cvsums1\n", then one record of two
// 64-bit little-endian words per message (id checksum, body checksum),
// sorted by id and then body, with no record given twice. It is searched in
// place (a binary search of the mapped file): a lookup reads a few of its
// pages, never the whole file. A run that adds messages writes it anew,
// merged with the records it adds.
#ifndef CORVANE_ARCHIVE_DIR_MESSAGE_SUMS_H
#define CORVANE_ARCHIVE_DIR_MESSAGE_SUMS_H

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "archive_dir/mapped_file.h"

constexpr std::string_view message_sums_name = "sums.state";

// One message as the record knows it.
struct message_sum {
  std::uint64_t id = 0;    // message_id_checksum of its Message-ID
  std::uint64_t body = 0;  // the checksum of its body
  auto operator<=>(const message_sum&) const = default;
};

// The checksum of a Message-ID as the record keeps it.
std::uint64_t message_id_checksum(std::string_view msgid);

// The bytes of a record file holding `sums`, sorted and without repeats.
std::string message_sums_text(std::vector<message_sum> sums);

// The records of a file's bytes, searched in place; nullopt when they are
// no record file (another magic, a size that is no whole count of records).
class message_sums_view {
 public:
  static std::optional<message_sums_view> open(std::string_view bytes);
  // Whether the file holds `sum`.
  bool holds(const message_sum& sum) const;
  std::size_t size() const { return count_; }
  message_sum at(std::size_t k) const;

 private:
  std::string_view records_;
  std::size_t count_ = 0;
};

// The record of one archive folder during a run: what the file holds and
// the messages the run adds to it.
class message_sums {
 public:
  // Opens the record of `dir` (none: empty). Ends the run with
  // "The record of the archive's messages \"PATH\" is damaged; remove it,
  // or rebuild the archive with -x." when the file is no record.
  explicit message_sums(const std::string& dir);
  // A record of no folder: empty, nothing found.
  message_sums() = default;
  // Whether the folder had a record.
  bool found() const { return view_.has_value(); }
  // Whether the record, or the messages added, hold `sum`.
  bool holds(const message_sum& sum) const;
  void add(const message_sum& sum) { added_.insert(sum); }
  bool added_any() const { return !added_.empty(); }
  // Writes the record of `dir`: with `keep_found`, what the file held
  // merged with what was added, else what was added alone.
  void publish(const std::string& dir, bool keep_found) const;

 private:
  std::optional<mapped_file> file_;
  std::optional<message_sums_view> view_;
  std::set<message_sum> added_;
};

#endif
