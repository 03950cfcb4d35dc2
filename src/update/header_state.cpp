/*
 * Lets an update run take a page's header fields from a table instead of opening the page. Loading
 * notes the file's modification time, maps the file and opens the table over the mapped bytes; a
 * failure at any step gives a state without a table, for which every lookup answers nullopt. The
 * writer passes entries on to its table, which must get them in ascending page number before
 * publish.
 */
#include "update/header_state.h"

#include <sys/stat.h>

#include "archive_dir/files.h"

header_state header_state::load(const std::string& dir) {
  return load_table(path_in_dir(dir, std::string(header_state_name)));
}

header_state header_state::load_table(const std::string& path) {
  header_state state;
  // Taken before the bytes, a time that does not belong to them can only
  // be older, which makes more pages count as changed, never fewer.
  struct stat status;
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return state;
  auto file = std::make_shared<const mapped_file>(path);
  if (!file->open()) return state;
  std::optional<volume_table> table = volume_table::open(file->bytes(), true);
  if (!table) return state;
  // The table reads from the mapping, so the state holds on to both; moving the pointer leaves the
  // mapped bytes where they are.
  state.file_ = std::move(file);
  state.table_ = table;
  state.written_ns_ = identity_of(status).mtime_ns;
  return state;
}

std::optional<message_fields> header_state::fields(std::int32_t n,
                                                   const file_identity& identity) const {
  // Inode 0 stands for an unknown identity and must not match an entry.
  if (!table_ || identity.inode == 0) return std::nullopt;
  std::optional<std::size_t> member = table_->member_of(n);
  // The table is asked by member position, not by page number, so the position is looked up first.
  if (!member || table_->identity(*member) != identity || identity.mtime_ns >= written_ns_)
    return std::nullopt;
  message_fields fields = table_->fields(*member);
  // A value no page can give: the page is read instead.
  for (std::size_t k = 0; k < header_field_count; ++k)
    if ((fields.*header_field_members[k]).size() > header_field_bounds[k]) return std::nullopt;
  return fields;
}

header_state_writer::header_state_writer(const std::string& dir)
    : table_(path_in_dir(dir, std::string(header_state_name))) {}

void header_state_writer::add(std::int32_t n, const file_identity& identity, message_fields fields) {
  if (identity.inode != 0) table_.add(n, identity, std::move(fields));
}

void header_state_writer::add(std::int32_t n, const file_identity& identity,
                              const message_fields* kept) {
  if (identity.inode != 0) table_.add(n, identity, kept);
}

void header_state_writer::add_stored(std::span<const file_identity> identities) {
  for (std::size_t n = 0; n < identities.size(); ++n) {
    // A number the store has no message for is skipped; the numbers added still ascend.
    const message_entry* message = fetch_message(static_cast<std::int32_t>(n));
    if (message != nullptr) add(static_cast<std::int32_t>(n), identities[n], &message->fields);
  }
}
