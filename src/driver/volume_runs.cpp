#include "driver/volume_runs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <map>
#include <unordered_map>

#include "archive_dir/archive_lock.h"
#include "archive_dir/files.h"
#include "archive_dir/mapped_file.h"
#include "archive_dir/page_names.h"
#include "driver/volume_layout.h"
#include "feed/feed_writer.h"
#include "indexes/volume_list.h"
#include "mailbox/extract.h"
#include "page_format/stylesheet.h"
#include "page_format/themed_frame.h"
#include "search/search_index.h"
#include "search/search_page.h"
#include "mailbox/reader.h"
#include "page_format/page_lines.h"
#include "pages/article_writer.h"
#include "pages/link_conversion.h"
#include "raw/thread_mailboxes.h"
#include "settings/settings.h"
#include "store/store.h"
#include "update/archive_reader.h"
#include "update/link_patcher.h"
#include "update/page_patch.h"
#include "volumes/archive_view.h"
#include "volumes/changed_threads.h"
#include "volumes/volume_folder.h"

namespace {

volume_period setting_period() {
  return parse_volume_period(settings.volume).value_or(volume_period::none);
}

// The numbers of the store's messages by the name of their volume.
std::map<std::string, std::vector<std::int32_t>> stored_volumes() {
  std::map<std::string, std::vector<std::int32_t>> volumes;
  for (std::int32_t n = 0; const message_entry* message = fetch_message(n); ++n)
    volumes[volume_of(message->fields)].push_back(n);
  return volumes;
}

// The parent the store's threading gives message n, or -1.
std::int32_t stored_parent(std::int32_t n, bool& maybe) {
  const std::vector<reply_link>& replies = reply_list();
  auto at = std::lower_bound(replies.begin(), replies.end(), n, [](const reply_link& r, std::int32_t v) {
    return r.frommsgnum < v;
  });
  maybe = at != replies.end() && at->frommsgnum == n && at->maybereply;
  return at != replies.end() && at->frommsgnum == n ? at->msgnum : -1;
}

// Writes a volume archive's folders (with `write_indexes` also their
// indexes; else only their tables), map and catalog from the store.
volume_catalog write_volumes_from_store(const std::vector<file_identity>& identities,
                                        bool with_indexes, unsigned workers) {
  std::map<std::string, std::vector<std::int32_t>> groups = stored_volumes();
  volume_catalog catalog;
  catalog.period = settings.volume;
  for (const auto& [name, numbers] : groups) {
    std::vector<volume_member> members;
    members.reserve(numbers.size());
    for (std::int32_t n : numbers) {
      auto at = static_cast<std::size_t>(n);
      members.push_back({n, fetch_message(n)->fields, at < identities.size() ? identities[at] : file_identity{}});
    }
    volume_messages volume(std::move(members), settings.reverse != 0);
    if (with_indexes) {
      volume.link_replies(stored_parent);
      catalog.volumes.push_back(write_volume_folder(settings.dir, name, volume, workers));
    } else {
      std::string folder = path_in_dir(settings.dir, name);
      make_archive_dir(folder, false);
      publish_file(path_in_dir(folder, std::string(volume_table_name)), volume.table_bytes());
      catalog.volumes.push_back({0, name, static_cast<std::int64_t>(volume.members().size()),
                                 volume.oldest_seconds(), volume.newest_seconds()});
    }
  }
  catalog.sort();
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

// Makes the tables, map and catalog of a volume archive anew from its pages,
// when they are missing or damaged. The indexes stay as they are.
volume_catalog rebuild_volume_state(unsigned workers) {
  reset_store();
  std::vector<file_identity> identities = read_old_headers(settings.dir, header_state{}, workers);
  build_threads(settings.reverse != 0);
  volume_catalog catalog = write_volumes_from_store(identities, false, workers);
  reset_store();
  return catalog;
}

// The tables of every volume but one, mapped, and which table holds which
// message.
struct other_volumes {
  std::vector<mapped_file> files;
  std::vector<volume_table> tables;
  std::unordered_map<std::uint32_t, int> table_of_id;
  mapped_file map;

  explicit other_volumes(const std::string& dir)
      : map(path_in_dir(dir, std::string(volume_map_name)), true) {}

  // Maps the tables of `catalog`; false when one is missing or does not
  // hold a table of its count, or the map is short.
  bool open(const volume_catalog& catalog) {
    if (!map.open() || map.bytes().size() < static_cast<std::size_t>(catalog.messages()) * 4)
      return false;
    files.reserve(catalog.volumes.size());
    for (const volume_entry& volume : catalog.volumes) {
      std::string folder = path_in_dir(settings.dir, volume.name);
      files.emplace_back(path_in_dir(folder, std::string(volume_table_name)), true);
      std::optional<volume_table> table = volume_table::open(files.back().bytes(), false);
      if (!table || static_cast<std::int64_t>(table->size()) != volume.count) return false;
      table_of_id[volume.id] = static_cast<int>(tables.size());
      tables.push_back(*table);
    }
    return true;
  }
};

// The members of volume `name` from its table, each checked against its
// page (a page changed since is read again); nullopt when the table is
// missing or damaged.
std::optional<std::vector<volume_member>> read_volume_members(const std::string& name,
                                                              std::int64_t count) {
  std::string path = path_in_dir(path_in_dir(settings.dir, name), std::string(volume_table_name));
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  std::int64_t written_ns = identity_of(status).mtime_ns;
  mapped_file file(path);
  std::optional<volume_table> table = volume_table::open(file.bytes(), true);
  if (!table || static_cast<std::int64_t>(table->size()) != count) return std::nullopt;
  std::vector<volume_member> members;
  members.reserve(table->size() + 1);
  page_directory pages(settings.dir);
  for (std::size_t k = 0; k < table->size(); ++k) {
    volume_member member{table->number(k), table->fields(k), table->identity(k)};
    if (!check_listed_page(pages, member.number, written_ns, member.fields, member.identity))
      member.identity = file_identity{};
    members.push_back(std::move(member));
  }
  return members;
}

// The members of a volume: from its table, or, when that fails its
// checksum, from the pages the map gives the volume.
std::vector<volume_member> volume_members(const volume_catalog& catalog, const volume_entry& entry,
                                          std::string_view map) {
  if (std::optional<std::vector<volume_member>> members = read_volume_members(entry.name, entry.count))
    return std::move(*members);
  std::vector<volume_member> members;
  page_directory pages(settings.dir);
  for (std::int32_t n = 0; n < catalog.messages(); ++n) {
    if (volume_map_entry(map, n) != entry.id) continue;
    volume_member member{n, {}, {}};
    check_listed_page(pages, n, 0, member.fields, member.identity);
    members.push_back(std::move(member));
  }
  return members;
}

std::optional<navigation_link> view_link(const archive_view& view, navigation_links& links,
                                         std::int32_t n, bool maybe = false) {
  std::optional<message_fields> fields = view.fields(n);
  if (!fields) return std::nullopt;
  return links.keep_link(n, std::move(*fields), maybe);
}

navigation_links new_page_links(const archive_view& view, std::int32_t n,
                                const message_fields& fields) {
  navigation_links links;
  links.previous = view_link(view, links, n - 1);
  if (!fields.inreplyto.empty()) {
    bool maybe = false;
    std::int32_t answered = view.find(fields.inreplyto, maybe);
    if (answered >= 0) links.answered = view_link(view, links, answered, maybe);
  }
  std::int32_t next = view.next_in_thread(n);
  if (next >= 0) links.next_in_thread = view_link(view, links, next);
  for (const reply_link& reply : view.replies_of(n))
    if (std::optional<navigation_link> link =
            view_link(view, links, reply.frommsgnum, reply.maybereply))
      links.replies.push_back(*link);
  return links;
}

// Publishes the page of the new message (left alone when it exists and
// overwrite is off); gives its identity (inode 0 when left alone).
file_identity publish_new_page(const message_entry& message, const navigation_links& links,
                               const archive_view& view, const thread_map* threads) {
  if (settings.progress != 0) {
    std::printf("Writing articles to \"%s\"...    ", settings.dir.c_str());
    std::fflush(stdout);
  }
  file_identity identity;
  std::string path = path_in_dir(settings.dir, page_name(message.number));
  if (settings.overwrite != 0 || !is_regular_file(path)) {
    std::vector<page_file> files;
    scoped_reference_finder finder(
        [&view](std::string_view reference, bool& maybe) { return view.find(reference, maybe); });
    std::string page = article_page(message, settings.label, &files, threads, &links);
    for (const page_file& file : files) publish_file(path_in_dir(settings.dir, file.name), file.data);
    identity = publish_file(path, page);
  }
  if (settings.progress != 0) {
    std::printf("\b\b\b\b    \n");
    std::fflush(stdout);
  }
  return identity;
}

// The three links the new message n adds to older pages, as an update run
// of an archive without volumes adds them.
void patch_older_pages(const archive_view& view, std::int32_t n, const message_fields& fields) {
  std::string line;
  if (n > 0) {
    append_link_line(line, "Next message", n, fields.name, fields.subject);
    patch_page(settings.dir, n - 1, next_marker, line, marker_side::behind);
  }
  if (!fields.inreplyto.empty()) {
    bool maybe = false;
    std::int32_t answered = view.find(fields.inreplyto, maybe);
    if (answered >= 0) {
      line.clear();
      append_link_line(line, "Reply", n, fields.name, fields.subject);
      patch_page(settings.dir, answered, reply_marker, line, marker_side::before);
    }
  }
  std::int32_t before = view.before_in_thread(n);
  if (before >= 0) {
    line.clear();
    append_link_line(line, "Next in thread", n, fields.name, fields.subject);
    patch_page(settings.dir, before, thread_marker, line, marker_side::behind);
  }
}

// Enters messages 0 to n - 1 in the store with the fields their tables
// hold and the placeholder body old messages get.
void store_every_message(const other_volumes& volumes, std::int32_t n) {
  std::vector<message_fields> fields(static_cast<std::size_t>(n));
  for (const volume_table& table : volumes.tables)
    for (std::size_t k = 0; k < table.size(); ++k)
      if (table.number(k) >= 0 && table.number(k) < n)
        fields[static_cast<std::size_t>(table.number(k))] = table.fields(k);
  body_builder builder;
  builder.append_body_line("");
  message_body body = keep_body(store.bodies, builder);
  for (std::int32_t m = 0; m < n; ++m) {
    insert_message(m, std::move(fields[static_cast<std::size_t>(m)]), body);
    insert_sorted_all(m, strip_reply_prefix(fetch_message(m)->fields.subject));
  }
}

// The volumes but `own` whose threads message n changes: those of older
// messages that answer n now and answered a message of their own volume
// before, and so start a thread there now.
std::set<std::uint32_t> volumes_losing_replies(const archive_view& without, const archive_view& view,
                                               std::int32_t n, std::string_view map,
                                               std::uint32_t own) {
  std::set<std::uint32_t> changed;
  for (const reply_link& reply : view.replies_of(n)) {
    std::optional<std::uint32_t> id = volume_map_entry(map, reply.frommsgnum);
    if (reply.frommsgnum == n || !id || *id == own) continue;
    bool maybe = false;
    std::int32_t before = without.parent(reply.frommsgnum, maybe);
    if (before != -1 && volume_map_entry(map, before) == id) changed.insert(*id);
  }
  return changed;
}

// Writes anew the folders of the volumes `ids`, whose threads take their
// parents from `view`.
void rewrite_volumes(const volume_catalog& catalog, const std::set<std::uint32_t>& ids,
                     const archive_view& view, std::string_view map, unsigned workers) {
  for (const volume_entry& entry : catalog.volumes) {
    if (ids.count(entry.id) == 0) continue;
    volume_messages volume(volume_members(catalog, entry, map), settings.reverse != 0);
    volume.link_replies([&view](std::int32_t m, bool& maybe) { return view.parent(m, maybe); });
    write_volume_folder(settings.dir, entry.name, volume, workers);
  }
}

void print_read_count(std::size_t count) {
  if (settings.progress == 0) return;
  std::printf("Reading old headers...    \b\b\b\b%4zu articles.\n", count);
  std::fflush(stdout);
}

}  // namespace

void write_volume_archive(const std::vector<file_identity>& identities,
                          const std::optional<volume_catalog>& old, unsigned workers) {
  volume_catalog catalog = write_volumes_from_store(identities, true, workers);
  write_volume_list(settings.dir, catalog, setting_period(), settings.label, settings.archives,
                    settings.about);
  if (settings.overwrite != 0) remove_stale_layout(settings.dir, old, &catalog);
}

void run_volume_update(unsigned workers) {
  archive_lock lock = lock_archive(settings.dir);
  std::optional<volume_catalog> catalog = check_volume_setting(settings.dir, true);
  // Every table is looked at before the new message is read: when
  // something of the volumes' state is missing or damaged, it is made anew
  // from the pages, once.
  if (!catalog) catalog = rebuild_volume_state(workers);
  auto others = std::make_unique<other_volumes>(settings.dir);
  if (!others->open(*catalog)) {
    catalog = rebuild_volume_state(workers);
    others = std::make_unique<other_volumes>(settings.dir);
    if (!others->open(*catalog))
      fatal_error(format_text("Couldn't read the volumes of \"%s\".", settings.dir.c_str()));
  }
  // The feed and the search index are made from a store of every message:
  // with either on, the fields of every message come from the tables.
  bool whole_store = settings.feed != 0 || settings.search != 0;
  auto n = static_cast<std::int32_t>(catalog->messages());
  reset_store();
  if (whole_store) store_every_message(*others, n);
  store.last_message_number = whole_store ? n : 0;
  if (read_mailbox(settings.mbox, settings.read_stdin, true) > 0 ||
      fetch_message(store.last_message_number) == nullptr) {
    // Refused or empty: the archive stays exactly as it was.
    unlock_archive(lock);
    return;
  }
  message_entry fresh = *fetch_message(store.last_message_number);
  std::string name = volume_of(fresh.fields);
  volume_entry* entry = catalog->find(name);
  std::vector<volume_member> members;
  if (entry != nullptr) members = volume_members(*catalog, *entry, others->map.bytes());
  print_read_count(members.size());
  fresh.number = n;
  members.push_back({n, fresh.fields, {}});
  volume_messages volume(std::move(members), settings.reverse != 0);
  std::uint32_t volume_id = entry != nullptr ? entry->id : catalog->next_id;
  std::vector<volume_table> tables;
  std::unordered_map<std::uint32_t, int> table_of_id;
  for (const auto& [id, at] : others->table_of_id) {
    if (id == volume_id) continue;
    table_of_id[id] = static_cast<int>(tables.size());
    tables.push_back(others->tables[static_cast<std::size_t>(at)]);
  }
  tables.push_back(volume.table());
  int own = static_cast<int>(tables.size()) - 1;
  archive_view view(tables, [&](std::int32_t m) {
    if (m == n) return own;
    std::optional<std::uint32_t> id = volume_map_entry(others->map.bytes(), m);
    if (!id || m > n) return -1;
    if (*id == volume_id) return own;
    auto at = table_of_id.find(*id);
    return at == table_of_id.end() ? -1 : at->second;
  });
  make_archive_dir(settings.dir);
  if (themed()) write_stylesheet(settings.dir, settings.overwrite);
  navigation_links links = new_page_links(view, n, fresh.fields);
  archive_view without(others->tables, [&](std::int32_t m) {
    std::optional<std::uint32_t> id = volume_map_entry(others->map.bytes(), m);
    if (!id || m >= n) return -1;
    auto at = others->table_of_id.find(*id);
    return at == others->table_of_id.end() ? -1 : at->second;
  });
  std::optional<changed_threads> threads;
  if (settings.raw != 0) {
    // The message as sent is kept under its number in the archive, and
    // the threads it changes are found as the archive was without it.
    std::int32_t stored = store.last_message_number;
    if (const raw_message* raw = fetch_raw_message(stored); raw != nullptr && stored != n) {
      std::string separator(raw->separator), text(raw->text);
      keep_raw_message(n, separator, text);
      // Without a store of every message the new one stands at 0 there,
      // where older message 0's text must be read from the archive.
      keep_raw_message(stored, "", "");
    }
    threads = threads_changed_by(without, view, n);
  }
  // The threads of the new message's volume, and of any volume whose
  // messages now answer it, take their parents from the whole archive.
  volume.link_replies([&view](std::int32_t m, bool& maybe) { return view.parent(m, maybe); });
  rewrite_volumes(*catalog, volumes_losing_replies(without, view, n, others->map.bytes(), volume_id),
                  view, others->map.bytes(), workers);
  file_identity published = publish_new_page(fresh, links, view, threads ? &threads->after : nullptr);
  patch_older_pages(view, n, fresh.fields);
  if (threads) {
    patch_saved_links(settings.dir, threads->before, threads->after, n);
    update_thread_mailboxes(settings.dir, threads->before, threads->after, n);
  }
  // The table keeps the identity the new page was published with; the
  // view, which reads the table made before, is not asked again.
  volume.set_identity(n, published);
  volume_entry written = write_volume_folder(settings.dir, name, volume, workers);
  set_volume_map_entry(settings.dir, n, volume_id);
  if (entry == nullptr) {
    written.id = catalog->next_id++;
    catalog->volumes.push_back(written);
  } else {
    written.id = entry->id;
    *entry = written;
  }
  catalog->sort();
  publish_volume_catalog(settings.dir, *catalog);
  write_volume_list(settings.dir, *catalog, setting_period(), settings.label, settings.archives,
                    settings.about);
  if (settings.feed != 0) write_feed(settings.dir, settings.label, n);
  if (settings.search != 0) {
    make_search_folder(settings.dir);
    add_to_search_index(settings.dir, n, postings_per_page);
    write_search_page(settings.dir, settings.label);
  }
  unlock_archive(lock);
}
