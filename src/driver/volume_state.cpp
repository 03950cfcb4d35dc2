/*
 * Carries the state of a volume archive between the store and the disk. Writing groups the stored
 * messages by volume, publishes a table for each group, and then the map and catalog that tie
 * message numbers to volumes by id. A rebuild fills the store from the pages and goes through the
 * same writer. Update runs go the other way: they open the tables, take the members of one volume
 * from its table or else from map and pages, and can refill the store from the tables.
 */
#include "driver/volume_state.h"

#include <algorithm>
#include <map>

#include "archive_dir/files.h"
#include "archive_dir/mapped_file.h"
#include "archive_dir/page_names.h"
#include "driver/volume_layout.h"
#include "mailbox/extract.h"
#include "settings/settings.h"
#include "store/store.h"
#include "update/archive_reader.h"
#include "update/header_state.h"
#include "volumes/volume_folder.h"

namespace {

// The numbers of the store's messages by the name of their volume.
std::map<std::string, std::vector<std::int32_t>> stored_volumes() {
  std::map<std::string, std::vector<std::int32_t>> volumes;
  // Numbers are taken upwards from 0 until the first one without a message, so the list of each
  // volume is ascending.
  for (std::int32_t n = 0; const message_entry* message = fetch_message(n); ++n)
    volumes[volume_of(message->fields)].push_back(n);
  return volumes;
}

}  // namespace

std::int32_t stored_parent(std::int32_t n, bool& maybe) {
  const std::vector<reply_link>& replies = reply_list();
  // The binary search relies on reply_list being sorted by frommsgnum. A message without a link
  // there lands on a later entry or the end, hence the repeated test for n below.
  auto at = std::lower_bound(replies.begin(), replies.end(), n, [](const reply_link& r, std::int32_t v) {
    return r.frommsgnum < v;
  });
  maybe = at != replies.end() && at->frommsgnum == n && at->maybereply;
  return at != replies.end() && at->frommsgnum == n ? at->msgnum : -1;
}

volume_catalog write_volumes_from_store(const std::vector<file_identity>& identities,
                                        bool with_indexes, unsigned workers) {
  std::map<std::string, std::vector<std::int32_t>> groups = stored_volumes();
  volume_catalog catalog;
  catalog.period = settings.volume;
  thread_page_finder thread_pages = with_indexes ? store_thread_pages() : thread_page_finder{};
  for (const auto& [name, numbers] : groups) {
    std::vector<volume_member> members;
    members.reserve(numbers.size());
    for (std::int32_t n : numbers) {
      auto at = static_cast<std::size_t>(n);
      // An identity list shorter than the store is allowed; the messages beyond its end get an
      // empty identity.
      members.push_back({n, fetch_message(n)->fields, at < identities.size() ? identities[at] : file_identity{}});
    }
    volume_messages volume(std::move(members), settings.reverse != 0);
    if (with_indexes) {
      // The parents come from the reply list of the whole store, so the threads must be built
      // before this function is called with indexes.
      volume.link_replies(stored_parent);
      catalog.volumes.push_back(write_volume_folder(settings.dir, name, volume, workers, thread_pages));
    } else {
      std::string folder = path_in_dir(settings.dir, name);
      make_archive_dir(folder, false);
      publish_file(path_in_dir(folder, std::string(volume_table_name)), volume.table_bytes());
      catalog.volumes.push_back({0, name, static_cast<std::int64_t>(volume.members().size()),
                                 volume.oldest_seconds(), volume.newest_seconds()});
    }
  }
  // Sorting has to come before the ids, which are positions in the sorted catalog: three volumes
  // get 0, 1 and 2, and next_id becomes 3. The id 0 given to entries above is only a placeholder.
  catalog.sort();
  // Indexed by message number, which fits because the stored numbers run from 0 without gaps.
  std::vector<std::uint32_t> ids(static_cast<std::size_t>(catalog.messages()), 0);
  for (std::size_t k = 0; k < catalog.volumes.size(); ++k) {
    volume_entry& volume = catalog.volumes[k];
    volume.id = static_cast<std::uint32_t>(k);
    for (std::int32_t n : groups[volume.name]) ids[static_cast<std::size_t>(n)] = volume.id;
  }
  catalog.next_id = static_cast<std::uint32_t>(catalog.volumes.size());
  publish_volume_map(settings.dir, ids);
  publish_volume_catalog(settings.dir, catalog);
  return catalog;
}

volume_catalog rebuild_volume_state(unsigned workers) {
  // The store serves as working space and is reset before and after, so a caller must not have
  // messages of its own in it yet.
  reset_store();
  std::vector<file_identity> identities = read_old_headers(settings.dir, header_state{}, workers);
  build_threads(settings.reverse != 0);
  volume_catalog catalog = write_volumes_from_store(identities, false, workers);
  reset_store();
  return catalog;
}


bool other_volumes::open(const volume_catalog& catalog) {
  // The map takes four bytes for each message, so 1000 messages need at least 4000 bytes; a longer
  // map is accepted.
  if (!map.open() || map.bytes().size() < static_cast<std::size_t>(catalog.messages()) * 4)
    return false;
  // With the room reserved, appending does not move the mapped files on whose bytes earlier tables
  // were opened.
  files.reserve(catalog.volumes.size());
  for (const volume_entry& volume : catalog.volumes) {
    std::string folder = path_in_dir(settings.dir, volume.name);
    files.emplace_back(path_in_dir(folder, std::string(volume_table_name)), true);
    std::optional<volume_table> table = volume_table::open(files.back().bytes(), false);
    if (!table || static_cast<std::int64_t>(table->size()) != volume.count) return false;
    // The size before push_back is the index the table is about to get. Ids need not equal
    // positions, so lookups have to go through this map.
    table_of_id[volume.id] = static_cast<int>(tables.size());
    tables.push_back(*table);
  }
  return true;
}

other_volumes::other_volumes(const std::string& dir)
    : map(path_in_dir(dir, std::string(volume_map_name)), true) {}

namespace {

// The members of volume `name` from its table, each checked against its
// page (a page changed since is read again); nullopt when the table is
// missing or damaged.
std::optional<std::vector<volume_member>> read_volume_members(const std::string& name,
                                                              std::int64_t count) {
  header_state state = header_state::load_table(
      path_in_dir(path_in_dir(settings.dir, name), std::string(volume_table_name)));
  const volume_table* table = state.table();
  // A table whose size differs from the catalog's count is refused like a missing one, which sends
  // volume_members to the pages.
  if (table == nullptr || static_cast<std::int64_t>(table->size()) != count) return std::nullopt;
  std::vector<volume_member> members;
  members.reserve(table->size() + 1);
  page_directory pages(settings.dir);
  std::string text;
  std::vector<std::string_view> lines;
  for (std::size_t k = 0; k < table->size(); ++k) {
    volume_member member{table->number(k), {}, {}};
    if (!find_page(pages, state, member.number, text, lines, member.fields, member.identity)) {
      // The member is kept even when its page cannot be used, so the volume does not lose a
      // message. Its fields come from the table, and the empty identity marks the page as unknown.
      member.fields = table->fields(k);
      member.identity = file_identity{};
    }
    members.push_back(std::move(member));
  }
  return members;
}

}  // namespace

std::vector<volume_member> volume_members(const volume_catalog& catalog, const volume_entry& entry,
                                          std::string_view map) {
  if (std::optional<std::vector<volume_member>> members = read_volume_members(entry.name, entry.count))
    return std::move(*members);
  // Fallback without the table: the whole map is scanned for the volume's id. With map entries 0,
  // 0, 1, 1 and id 1, the members are messages 2 and 3.
  std::vector<volume_member> members;
  page_directory pages(settings.dir);
  std::string text;
  std::vector<std::string_view> lines;
  for (std::int32_t n = 0; n < catalog.messages(); ++n) {
    if (volume_map_entry(map, n) != entry.id) continue;
    volume_member member{n, {}, {}};
    if (!find_page(pages, header_state{}, n, text, lines, member.fields, member.identity))
      member.identity = file_identity{};
    members.push_back(std::move(member));
  }
  return members;
}

void store_every_message(const other_volumes& volumes, std::int32_t n) {
  // Each table covers one volume, so numbers may arrive out of order across tables; they are
  // gathered by number first and then inserted from 0 upwards. Numbers outside 0 to n - 1 are
  // passed over, which keeps the writes within the vector. A number found in no table is still
  // inserted, with empty fields, so later messages keep their places.
  std::vector<message_fields> fields(static_cast<std::size_t>(n));
  for (const volume_table& table : volumes.tables)
    for (std::size_t k = 0; k < table.size(); ++k)
      if (table.number(k) >= 0 && table.number(k) < n)
        fields[static_cast<std::size_t>(table.number(k))] = table.fields(k);
  body_builder builder;
  builder.append_body_line("");
  // One body is kept and shared by all these messages.
  message_body body = keep_body(store.bodies, builder);
  for (std::int32_t m = 0; m < n; ++m) {
    insert_message(m, std::move(fields[static_cast<std::size_t>(m)]), body);
    // The subject is read back from the store because the fields in the vector were moved away by
    // the insertion.
    insert_sorted_all(m, strip_reply_prefix(fetch_message(m)->fields.subject));
  }
}
