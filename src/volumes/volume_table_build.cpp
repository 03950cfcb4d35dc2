/*
 * Builds the bytes of a volume table in memory: header, fixed-size member records, sorted hash
 * entries for lookups, date key lengths, texts and a checksum. build_volume_table goes over the
 * members once to collect records, texts and entries, then lays out the sections, fills in the
 * header and adds the checksum. Records and texts are made by separate functions that must agree
 * on field order and stored length, since a record finds its texts by offset alone.
 * set_member_identity changes a finished table in place and renews its checksum.
 */
#include <algorithm>

#include "archive_dir/file_checksum.h"
#include "page_format/escape.h"
#include "store/date_key_lengths.h"
#include "store/text_index.h"
#include "volumes/volume_table.h"
#include "volumes/volume_table_layout.h"

using namespace volume_table_layout;

namespace {

// Copies a page's identity into its member's record.
void put_identity(member_record& r, const file_identity& identity) {
  r.size = identity.size;
  r.mtime_ns = identity.mtime_ns;
  r.inode = identity.inode;
  r.mode = identity.mode;
  r.uid = identity.uid;
  r.gid = identity.gid;
}

// Zero bytes fill up to the next multiple of 8, so that what follows starts on a word: 13 bytes
// get 3 more, 16 get none.
void pad(std::string& out) {
  while (out.size() % word != 0) out += '\0';
}


// Sorts the caller's vector in place, by hash and then by member, so entries with equal hashes lie
// side by side with their members ascending.
void append_entries(std::string& out, std::vector<entry>& entries) {
  std::sort(entries.begin(), entries.end());
  for (const entry& e : entries) append_raw(out, e);
}


// The lengths section: has_empty, then the lists with a colon, then the one
// without, each its count and its lengths, ascending (32-bit words).
void append_lengths(std::string& out, const date_key_lengths& lengths) {
  auto put = [&out](const std::vector<std::size_t>& list) {
    append_raw(out, static_cast<std::uint32_t>(list.size()));
    for (std::size_t length : list) append_raw(out, static_cast<std::uint32_t>(length));
  };
  append_raw(out, static_cast<std::uint32_t>(lengths.has_empty ? 1 : 0));
  for (const std::vector<std::size_t>& list : lengths.with_colon) put(list);
  put(lengths.without_colon);
}


}  // namespace

// The casts keep the low 8 bits of each hash. record_of copies the four in this order into the
// stored record, so the order is part of the file format.
std::array<std::uint8_t, 4> message_buckets(std::int32_t number, const message_fields& fields) {
  return {static_cast<std::uint8_t>(hash_key(date_key(fields.date))),
          static_cast<std::uint8_t>(hash_key(fields.msgid)),
          static_cast<std::uint8_t>(hash_key(fields.subject)),
          static_cast<std::uint8_t>(hash_key(std::to_string(number)))};
}

// Counterpart of reference_windows: a reference containing the key yields this same value, as long
// as fewer than max_after_colon characters follow the key's last colon. For "Mon 10:15:42" that
// colon is at 9, the window is "10:15:42" and the tag is 12 - 9 - 1 = 2.
std::optional<std::uint64_t> date_key_window(std::string_view key) {
  std::size_t colon = key.rfind(':');
  if (colon == std::string_view::npos || key.size() < window_size) return std::nullopt;
  return tagged(text_hash(key.substr(key.size() - window_size)), key.size() - colon - 1);
}

void reference_windows(std::string_view reference, std::vector<std::uint64_t>& out) {
  for (std::size_t colon = 0; colon < reference.size(); ++colon) {
    if (reference[colon] != ':') continue;
    // Where a key ends inside the reference is unknown, so each end from right behind the colon
    // onwards gets its own window and tag.
    for (std::size_t behind = 0; behind < max_after_colon; ++behind) {
      std::size_t end = colon + 1 + behind;
      if (end > reference.size()) break;
      // Beyond a further colon this one is no longer the last, so the tag could not match
      // date_key_window; the outer loop comes to that colon in its turn.
      if (behind > 0 && reference[end - 1] == ':') break;
      // Goes on instead of stopping, because a later end may have the 8 characters before it.
      if (end < window_size) continue;
      out.push_back(tagged(text_hash(reference.substr(end - window_size, window_size)), behind));
    }
  }
}

namespace volume_table_layout {

stored_lengths lengths_of(const message_fields& fields) {
  stored_lengths lengths{};
  for (std::size_t k = 0; k < member_field_count; ++k)
    lengths[k] = static_cast<std::uint16_t>(stored_size(fields.*field_members[k]));
  return lengths;
}

member_record record_of(std::int32_t number, const message_fields& fields,
                        const file_identity& identity, const stored_lengths& lengths,
                        std::uint32_t& text_offset, bool lookups) {
  // The record is written out byte for byte, so fields not set below, such as unused2, must be
  // zero.
  member_record r{};
  r.number = number;
  if (lookups) {
    std::array<std::uint8_t, 4> buckets = message_buckets(number, fields);
    std::copy(buckets.begin(), buckets.end(), r.buckets);
  }
  put_identity(r, identity);
  r.dated = static_cast<std::uint32_t>(fields.dated);
  for (std::size_t k = 0; k < member_field_count; ++k) {
    // From text_offset 100, lengths 10, 0 and 25 give offsets 100, 110 and 110, and the next text
    // starts at 135.
    r.offset[k] = text_offset;
    r.length[k] = lengths[k];
    text_offset += r.length[k];
  }
  return r;
}

// The limit applies to the escaped size, because a record holds lengths in 16 bits: 65535 is kept,
// 65536 becomes 0. append_stored_text must drop the same values, or the offsets of all later texts
// would be wrong.
std::size_t stored_size(std::string_view value) {
  std::size_t size = escaped_html_size(value);
  return size > UINT16_MAX ? 0 : size;
}

void append_stored_text(std::string& out, std::string_view value) {
  std::size_t before = out.size();
  append_escaped_html(out, value);
  if (out.size() - before > UINT16_MAX) out.resize(before);
}

void append_texts(std::string& out, const message_fields& fields) {
  for (std::string message_fields::*field : field_members) append_stored_text(out, fields.*field);
}

std::string lengths_section_without_keys() {
  std::string out;
  append_lengths(out, date_key_lengths{});
  pad(out);
  return out;
}

}  // namespace volume_table_layout

std::string build_volume_table(std::span<const volume_member> members) {
  std::string texts;
  std::vector<member_record> records;
  std::vector<entry> ids, subjects, keys, references, windows;
  date_key_lengths lengths;
  std::vector<std::uint64_t> scratch;
  records.reserve(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    const volume_member& m = members[i];
    auto offset = static_cast<std::uint32_t>(texts.size());
    // The record is made before its texts are appended, while texts.size() is still where they
    // start. The advanced `offset` is not used again; the next member measures `texts` anew.
    member_record r = record_of(m.number, m.fields, m.identity, lengths_of(m.fields), offset, true);
    append_texts(texts, m.fields);
    records.push_back(r);
    auto member = static_cast<std::uint32_t>(i);
    const message_fields& f = m.fields;
    ids.push_back({text_hash(f.msgid), member, 0});
    subjects.push_back({text_hash(f.subject), member, 0});
    std::string_view key = date_key(f.date);
    keys.push_back({text_hash(key), member, 0});
    lengths.note(key);
    if (!f.inreplyto.empty()) {
      references.push_back({text_hash(f.inreplyto), member, 0});
      scratch.clear();
      reference_windows(f.inreplyto, scratch);
      // A reference can repeat a window; without repeats a member has at most one entry for each.
      std::sort(scratch.begin(), scratch.end());
      scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
      for (std::uint64_t window : scratch) windows.push_back({window, member, 0});
    }
  }
  std::string out;
  out.append(table_magic);
  std::size_t header_at = out.size();
  // Holds the place of the member count and the section starts, which are copied in once the
  // sections are laid out.
  out.append(word * (1 + section_slots), '\0');
  std::array<std::uint64_t, section_slots> starts{};
  starts[members_section] = out.size();
  for (const member_record& r : records) append_raw(out, r);
  starts[ids_section] = out.size();
  append_entries(out, ids);
  starts[subjects_section] = out.size();
  append_entries(out, subjects);
  starts[date_keys_section] = out.size();
  append_entries(out, keys);
  starts[references_section] = out.size();
  append_entries(out, references);
  starts[windows_section] = out.size();
  append_entries(out, windows);
  starts[lengths_section] = out.size();
  append_lengths(out, lengths);
  pad(out);
  starts[texts_section] = out.size();
  out += texts;
  pad(out);
  starts[section_end] = out.size();
  auto count = static_cast<std::uint64_t>(members.size());
  std::memcpy(out.data() + header_at, &count, word);
  std::memcpy(out.data() + header_at + word, starts.data(), word * section_slots);
  // Taken after the header is filled in, since it covers everything before itself.
  append_raw(out, state_checksum(out));
  return out;
}

// `member` is the position of the record in the table, not the message number. The record keeps
// its size, so no section moves; only the last word, the checksum of all bytes before it, has to
// be renewed.
void set_member_identity(std::string& table, std::size_t member, const file_identity& identity) {
  std::size_t at = header_size + member * sizeof(member_record);
  auto record = read_raw<member_record>(table, at);
  put_identity(record, identity);
  std::memcpy(table.data() + at, &record, sizeof record);
  std::size_t body = table.size() - word;
  std::uint64_t checksum = state_checksum(std::string_view(table).substr(0, body));
  std::memcpy(table.data() + body, &checksum, word);
}
