/*
 * Collects members by pointer and writes their table to a file in pieces, so the whole table is
 * never held as one string. add only notes a member; publish works out the sizes, then sends
 * header, records and texts through pending_, from which flush_words feeds both the file and the
 * running checksum.
 */
#include "volumes/volume_table_writer.h"

#include <array>

#include "archive_dir/file_checksum.h"
#include "volumes/volume_table_layout.h"

using namespace volume_table_layout;

namespace {

// Pending bytes are written out once they are this many.
constexpr std::size_t flush_threshold = std::size_t{1} << 20;

}  // namespace

volume_table_writer::volume_table_writer(std::string path)
    : file_(std::move(path)), checksum_(checksum_seed) {}

// publish goes back to the fields for lengths, record and texts in turn, so they must not change
// before it is done.
void volume_table_writer::add(std::int32_t number, const file_identity& identity,
                              const message_fields* fields) {
  members_.push_back({number, identity, fields});
}

void volume_table_writer::add(std::int32_t number, const file_identity& identity,
                              message_fields fields) {
  // A deque keeps its elements in place when it grows at the end, so the pointers already in
  // members_ stay valid.
  owned_.push_back(std::move(fields));
  add(number, identity, &owned_.back());
}

void volume_table_writer::flush_words() {
  // What does not fill a word stays pending and is mixed in with later bytes.
  std::size_t whole = mix_words(checksum_, pending_);
  file_.write(std::string_view(pending_).substr(0, whole));
  pending_.erase(0, whole);
}

void volume_table_writer::publish() {
  // The header gives where the texts end, and the records come before the
  // texts they point into: the texts are counted first, then the records
  // written, then the texts.
  std::uint64_t text_size = 0;
  std::vector<stored_lengths> lengths_by_member;
  lengths_by_member.reserve(members_.size());
  for (const member& m : members_) {
    lengths_by_member.push_back(lengths_of(*m.fields));
    for (std::uint16_t length : lengths_by_member.back()) text_size += length;
  }
  std::string lengths = lengths_section_without_keys();
  std::array<std::uint64_t, section_slots> starts{};
  starts[members_section] = header_size;
  std::uint64_t after_members = header_size + members_.size() * sizeof(member_record);
  // Equal starts make the lookup sections empty: with 2 members of 96 bytes behind the 88-byte
  // header, all of these are 280.
  for (std::size_t k = ids_section; k <= lengths_section; ++k) starts[k] = after_members;
  starts[texts_section] = after_members + lengths.size();
  // Rounds up to a word, matching the zeros appended after the texts: 13 bytes of text take 16.
  starts[section_end] = starts[texts_section] + (text_size + word - 1) / word * word;
  pending_ += table_magic;
  append_raw(pending_, static_cast<std::uint64_t>(members_.size()));
  for (std::uint64_t start : starts) append_raw(pending_, start);
  std::uint32_t offset = 0;
  for (std::size_t k = 0; k < members_.size(); ++k) {
    const member& m = members_[k];
    append_raw(pending_, record_of(m.number, *m.fields, m.identity, lengths_by_member[k], offset, false));
    if (pending_.size() >= flush_threshold) flush_words();
  }
  pending_ += lengths;
  for (const member& m : members_) {
    append_texts(pending_, *m.fields);
    if (pending_.size() >= flush_threshold) flush_words();
  }
  pending_.append((word - text_size % word) % word, '\0');
  flush_words();
  std::uint64_t checksum = mix_bytes(checksum_, pending_);
  append_raw(pending_, checksum);
  file_.write(pending_);
  pending_.clear();
  file_.publish();
}
