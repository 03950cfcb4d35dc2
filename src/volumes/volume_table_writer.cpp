#include "volumes/volume_table_writer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "archive_dir/file_checksum.h"
#include "volumes/volume_table_layout.h"

using namespace volume_table_layout;

namespace {

// Pending bytes are written out once they are this many.
constexpr std::size_t flush_threshold = std::size_t{1} << 20;

}  // namespace

volume_table_writer::volume_table_writer(std::string path)
    : file_(std::move(path)), checksum_(checksum_seed) {}

void volume_table_writer::add(std::int32_t number, const file_identity& identity,
                              const message_fields* fields) {
  members_.push_back({number, identity, fields});
}

void volume_table_writer::add(std::int32_t number, const file_identity& identity,
                              message_fields fields) {
  owned_.push_back(std::move(fields));
  add(number, identity, &owned_.back());
}

void volume_table_writer::flush_words() {
  std::size_t whole = mix_words(checksum_, pending_);
  file_.write(std::string_view(pending_).substr(0, whole));
  pending_.erase(0, whole);
}

void volume_table_writer::put(std::string_view bytes) {
  pending_ += bytes;
  if (pending_.size() >= flush_threshold) flush_words();
}

void volume_table_writer::publish() {
  // The header gives where the texts end, and the records come before the
  // texts they point into: the texts are counted first, then the records
  // written, then the texts.
  std::uint64_t text_size = 0;
  for (const member& m : members_)
    for (std::string message_fields::*field : field_members)
      text_size += stored_size(m.fields->*field);
  std::string lengths = lengths_section_without_keys();
  std::array<std::uint64_t, section_slots> starts{};
  starts[members_section] = header_size;
  std::uint64_t after_members = header_size + members_.size() * sizeof(member_record);
  for (std::size_t k = ids_section; k <= lengths_section; ++k) starts[k] = after_members;
  starts[texts_section] = after_members + lengths.size();
  starts[section_end] = starts[texts_section] + (text_size + word - 1) / word * word;
  std::string header(table_magic);
  append_raw(header, static_cast<std::uint64_t>(members_.size()));
  for (std::uint64_t start : starts) append_raw(header, start);
  put(header);
  std::string part;
  std::uint32_t offset = 0;
  for (const member& m : members_) {
    append_raw(part, record_of(m.number, *m.fields, m.identity, offset));
    if (part.size() >= flush_threshold) put(std::exchange(part, {}));
  }
  put(part);
  put(lengths);
  part.clear();
  for (const member& m : members_) {
    append_texts(part, *m.fields);
    if (part.size() >= flush_threshold) put(std::exchange(part, {}));
  }
  part.append((word - text_size % word) % word, '\0');
  put(part);
  flush_words();
  std::uint64_t checksum = mix_bytes(checksum_, pending_);
  append_raw(pending_, checksum);
  file_.write(pending_);
  pending_.clear();
  file_.publish();
}
