// The table of one volume: the header fields of its messages with the
// identities their pages had, and the lookups that finding a reference
// needs, in one binary file that is searched in place.
//
// An update run reads the table of the volume it rewrites whole (checked
// against its checksum) and only maps the tables of the other volumes,
// whose lookups are binary searches over sorted arrays: the cost of a
// lookup grows with the number of volumes, not with their size.
//
// Layout (little-endian; every section starts at a multiple of 8):
//   header: the magic "cvvolt2\n", then 8-byte words: member count, and the
//     start of each section (members, ids, subjects, date keys, references,
//     reference windows, date key lengths, texts),
//     and the size of the table without its checksum;
//   members: one record each, ascending number (see member_record);
//   ids, subjects, date keys, references, reference windows: arrays of
//     {hash, member} sorted by hash then member (see key_entry);
//   date key lengths: the distinct lengths of the date keys, by the
//     characters behind their last colon (0, 1, 2) and without a colon;
//   texts: the field values back to back, "<", ">" and "&" escaped as in
//     the pages (so the file holds no markup);
//   checksum: 8 bytes, state_checksum of everything before it.
//
// The hashes are text_hash; every match found through a hash is checked
// against the text itself.
#ifndef CORVANE_VOLUMES_VOLUME_TABLE_H
#define CORVANE_VOLUMES_VOLUME_TABLE_H

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive_dir/output_file.h"
#include "store/store.h"
#include "volumes/volume_table_layout.h"

// One message of a volume as the table is built from it.
struct volume_member {
  std::int32_t number = 0;
  message_fields fields;
  file_identity identity;  // of its page when the fields were taken; inode 0: unknown
};

// The bytes of the table of `members`.
// REQUIRES: members in ascending number, no number twice.
std::string build_volume_table(std::span<const volume_member> members);

// Sets the identity of member `member` (its index, not its number) in the
// bytes of a table in place, and its checksum anew.
// REQUIRES: `table` holds a table of more than `member` members.
void set_member_identity(std::string& table, std::size_t member, const file_identity& identity);

// The bucket set of a message (the buckets of its date key, id, subject and
// number in decimal), as the message table of the store computes it.
std::array<std::uint8_t, 4> message_buckets(std::int32_t number, const message_fields& fields);

// A table read from its bytes, which must outlive it.
class volume_table {
 public:
  // The table in `bytes`, or nullopt when they do not hold one (wrong magic,
  // sections out of bounds). With `check_sum`, the checksum must hold too.
  static std::optional<volume_table> open(std::string_view bytes, bool check_sum);

  std::size_t size() const { return count_; }
  std::int32_t number(std::size_t member) const;
  message_fields fields(std::size_t member) const;
  file_identity identity(std::size_t member) const;

  // The member with this message number, or nullopt.
  std::optional<std::size_t> member_of(std::int32_t number) const;

  // The three passes of finding `reference` among the members visible in
  // `bucket`: the highest number whose id equals it, whose date key occurs
  // inside it, whose subject equals it; -1 when none.
  std::int32_t best_id(std::string_view reference, int bucket) const;
  std::int32_t best_date_inside(std::string_view reference, int bucket) const;
  std::int32_t best_subject(std::string_view reference, int bucket) const;

  // Adds to `out` the numbers of the members whose reference equals `text`.
  void references_equal(std::string_view text, std::vector<std::int32_t>& out) const;

  // Adds to `out` the numbers of members whose reference may hold the date
  // key `key` (every one that does, and perhaps others).
  void references_holding(std::string_view key, std::vector<std::int32_t>& out) const;

  // True when the member is visible in `bucket`.
  bool visible(std::size_t member, int bucket) const;

 private:
  // A field's text as stored, escaped (see volume_table_layout.h).
  std::string_view stored(std::size_t member, member_field which) const;

  struct key_entry {
    std::uint64_t hash;
    std::uint32_t member;
    std::uint32_t unused;
  };

  std::span<const key_entry> section(std::size_t which) const;
  void matches(std::size_t section_index, std::uint64_t hash,
               std::vector<std::uint32_t>& members) const;
  std::int32_t best_equal(std::size_t section_index, member_field which,
                          std::string_view reference, int bucket) const;

  std::string_view bytes_;
  std::size_t count_ = 0;
  std::array<std::uint64_t, 9> starts_{};
};

// The windows a reference is filed under for the date keys it may hold, and
// the window a date key is looked up by. A date key with a colon ends 0 to 2
// characters behind its last colon; a reference holds it only where it has a
// colon followed by that many colon-free characters. The window is the 8
// characters ending there (fewer at the start of the text), tagged with the
// count behind the colon. Keys of fewer than 8 characters, and keys without
// a colon, have no window: nullopt.
std::optional<std::uint64_t> date_key_window(std::string_view key);
void reference_windows(std::string_view reference, std::vector<std::uint64_t>& out);

#endif
