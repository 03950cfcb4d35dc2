#include "driver/volume_runs.h"

#include <cstdio>
#include <set>
#include <unordered_map>

#include "archive_dir/archive_lock.h"
#include "archive_dir/files.h"
#include "archive_dir/page_names.h"
#include "driver/volume_layout.h"
#include "driver/volume_state.h"
#include "feed/feed_writer.h"
#include "indexes/volume_list.h"
#include "mailbox/reader.h"
#include "page_format/stylesheet.h"
#include "page_format/themed_frame.h"
#include "search/search_index.h"
#include "search/search_page.h"
#include "pages/article_writer.h"
#include "pages/link_conversion.h"
#include "raw/thread_mailboxes.h"
#include "settings/settings.h"
#include "store/store.h"
#include "update/link_patcher.h"
#include "volumes/archive_view.h"
#include "volumes/changed_threads.h"
#include "volumes/volume_folder.h"

namespace {

volume_period setting_period() {
  return parse_volume_period(settings.volume).value_or(volume_period::none);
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

// The older pages that get links to the new message n, as the whole
// archive gives them.
pages_linking_to view_pages_linking_to(const archive_view& view, std::int32_t n,
                                       const message_fields& fields) {
  pages_linking_to pages;
  if (n > 0) pages.previous = n - 1;
  if (!fields.inreplyto.empty()) {
    bool maybe = false;
    pages.answered = view.find(fields.inreplyto, maybe);
  }
  pages.before_in_thread = view.before_in_thread(n);
  return pages;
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
  // The page is written as message n: its reply values go there too.
  if (const reply_values* reply = fetch_reply_values(store.last_message_number);
      reply != nullptr && store.last_message_number != n)
    keep_reply_values(n, std::string(reply->msgid), std::string(reply->subject));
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
  patch_links_to(settings.dir, n, fresh.fields, view_pages_linking_to(view, n, fresh.fields));
  if (threads) {
    patch_saved_links(settings.dir, threads->before, threads->after, n);
    update_thread_mailboxes(settings.dir, threads->before, threads->after, n);
  }
  // The table keeps the identity the new page was published with.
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
