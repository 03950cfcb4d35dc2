// The on-disk layout of a volume table (see volume_table.h), shared by
// the code that builds a table and the code that reads one in place, and
// the fields each member carries.
#ifndef CORVANE_VOLUMES_VOLUME_TABLE_LAYOUT_H
#define CORVANE_VOLUMES_VOLUME_TABLE_LAYOUT_H

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "archive_dir/output_file.h"
#include "store/date_key_lengths.h"
#include "store/store.h"

// The number of header fields a member carries, in the order of the page's
// header comments: received, sent, name, email, subject, id, inreplyto.
constexpr std::size_t member_field_count = 7;

enum class member_field { fromdate, date, name, email, subject, msgid, inreplyto };

namespace volume_table_layout {

// Version 2 keeps its texts escaped as in the pages, so the file holds no
// markup; a table of version 1 counts as missing and is made anew.
constexpr std::string_view table_magic = "cvvolt2\n";

// Sections, in file order; `section_end` holds the size of the table
// without its checksum.
enum section_index : std::size_t {
  members_section,
  ids_section,
  subjects_section,
  date_keys_section,
  references_section,
  windows_section,
  lengths_section,
  texts_section,
  section_end,
  section_slots
};

constexpr std::size_t word = 8;
constexpr std::size_t header_size = word + word * (1 + section_slots);
constexpr std::size_t window_size = 8;
constexpr std::size_t max_after_colon = date_key_lengths::max_after_colon;

// A member as stored: fixed size, every number little-endian.
struct member_record {
  std::int32_t number;
  std::uint8_t buckets[4];
  std::uint64_t size;
  std::int64_t mtime_ns;
  std::uint64_t inode;
  std::uint32_t mode;
  std::uint32_t uid;
  std::uint32_t gid;
  // message_fields::dated, 0 when it has none; a chosen date is never
  // before 1970 nor more than two days after the run, so 32 bits hold it
  std::uint32_t dated;
  std::uint32_t offset[member_field_count];
  std::uint16_t length[member_field_count];
  std::uint16_t unused2;
};
static_assert(sizeof(member_record) % word == 0);

// One key of a lookup section: the hash of a text and the member holding it.
struct entry {
  std::uint64_t hash;
  std::uint32_t member;
  std::uint32_t unused;
  bool operator<(const entry& other) const {
    return hash != other.hash ? hash < other.hash : member < other.member;
  }
};

// The fields a member carries, in member_field order.
inline constexpr std::string message_fields::*field_members[member_field_count] = {
    &message_fields::fromdate, &message_fields::date,    &message_fields::name,
    &message_fields::email,    &message_fields::subject, &message_fields::msgid,
    &message_fields::inreplyto};

// Appends the bytes of `v` as they are in memory (little-endian).
template <typename value>
void append_raw(std::string& out, const value& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// The value of type `value` stored at byte `at` of `bytes`.
template <typename value>
value read_raw(std::string_view bytes, std::size_t at) {
  value v;
  std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;
}

// A window hash tagged with the count of characters behind its colon.
inline std::uint64_t tagged(std::uint64_t hash, std::size_t after_colon) {
  return hash * 0x9e3779b97f4a7c15ULL + after_colon;
}

// The lengths of a member's texts as the table stores them, by field.
using stored_lengths = std::array<std::uint16_t, member_field_count>;
stored_lengths lengths_of(const message_fields& fields);

// The record of a member with texts of `lengths` that start at
// `text_offset` in the texts section; moves `text_offset` behind them.
// Without `lookups` (a table without lookup sections) its buckets, which
// only lookups read, stay 0.
member_record record_of(std::int32_t number, const message_fields& fields,
                        const file_identity& identity, const stored_lengths& lengths,
                        std::uint32_t& text_offset, bool lookups);

// A field value as the table stores it: "<", ">" and "&" escaped as in the
// pages; a value whose escaped text would be longer than 65535 bytes is
// stored empty. stored_size gives the length of that text.
void append_stored_text(std::string& out, std::string_view value);
std::size_t stored_size(std::string_view value);

// Appends the texts of a member as the table stores them.
void append_texts(std::string& out, const message_fields& fields);

// The date key lengths section of a table without date key lookups.
std::string lengths_section_without_keys();

}  // namespace volume_table_layout

#endif
