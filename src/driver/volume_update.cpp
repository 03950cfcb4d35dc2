// The update target of a volume archive (see update_run.h): every
// volume's table is mapped and searched in place through a view of the
// whole archive; the new message's volume is read from its table, its
// indexes and table written anew, with the map, the catalog and the volume
// list.
#include <cstdio>
#include <memory>
#include <set>
#include <unordered_map>

#include "archive_dir/files.h"
#include "archive_dir/page_names.h"
#include "driver/update_run.h"
#include "driver/volume_layout.h"
#include "driver/volume_state.h"
#include "indexes/volume_list.h"
#include "pages/article_writer.h"
#include "settings/settings.h"
#include "store/store.h"
#include "volumes/archive_view.h"
#include "volumes/changed_threads.h"
#include "volumes/volume_folder.h"

namespace {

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
                     const archive_view& view, std::string_view map, unsigned workers,
                     const thread_page_finder& thread_pages) {
  for (const volume_entry& entry : catalog.volumes) {
    if (ids.count(entry.id) == 0) continue;
    volume_messages volume(volume_members(catalog, entry, map), settings.reverse != 0);
    volume.link_replies([&view](std::int32_t m, bool& maybe) { return view.parent(m, maybe); });
    write_volume_folder(settings.dir, entry.name, volume, workers, thread_pages);
  }
}

// The volumes but `own` in which a message of the threads that changed
// starts a tree (its parent lies elsewhere, or it has none) and is now on
// another thread page, or on one where it was on none, or the reverse:
// their thread indexes link it anew.
std::set<std::uint32_t> volumes_with_moved_starts(const changed_threads& changes, const archive_view& view,
                                                  std::string_view map, std::uint32_t own) {
  std::set<std::uint32_t> changed;
  std::set<std::int32_t> members;
  for (const thread_map* threads : {&changes.before, &changes.after})
    for (std::int32_t first : threads->firsts())
      for (std::int32_t m : threads->members(first)) members.insert(m);
  for (std::int32_t m : members) {
    if (thread_page_first(changes.before, m) == thread_page_first(changes.after, m)) continue;
    std::optional<std::uint32_t> id = volume_map_entry(map, m);
    if (!id || *id == own) continue;
    bool maybe = false;
    std::int32_t parent = view.parent(m, maybe);
    if (parent < 0 || volume_map_entry(map, parent) != id) changed.insert(*id);
  }
  return changed;
}

void print_read_count(std::size_t count) {
  if (settings.progress == 0) return;
  std::printf("Reading old headers...    \b\b\b\b%4zu articles.\n", count);
  std::fflush(stdout);
}

// The update target of a volume archive: every volume's table is mapped
// and searched in place through a view; the new message's volume is read
// from its table, its indexes and table written anew.
class volume_archive final : public update_target {
 public:
  explicit volume_archive(unsigned workers);

  bool writes_without_message() const override { return false; }
  const message_entry* place_new_message() override;
  const archive_lookup& lookup() const override { return *view_; }
  changed_threads thread_changes() override;
  void before_new_page() override;
  void new_page_published(const file_identity& identity) override;
  std::int32_t first_new() const override { return n_; }
  void write_indexes() override;

 private:
  // The values the store keeps by number for the new message, moved to
  // its number in the archive.
  void renumber_kept_values();
  // The views of the whole archive with and without the new message.
  void open_views();

  unsigned workers_;
  std::optional<volume_catalog> catalog_;
  std::unique_ptr<other_volumes> others_;
  std::int32_t n_ = 0;  // the new message's number in the archive
  message_entry fresh_;
  std::string name_;              // of its volume
  volume_entry* entry_ = nullptr;  // that volume's in the catalog; nullptr for a new one
  std::uint32_t volume_id_ = 0;
  std::unique_ptr<volume_messages> volume_;
  // The whole archive with and without the new message.
  std::unique_ptr<archive_view> view_, without_;
  // The threads the new message changes, once asked for.
  std::optional<changed_threads> changes_;

  // With settings.threadpages, the thread pages of the archive with the
  // new message: of the threads it changed as they are now, of the others
  // as their pages stand.
  thread_page_finder thread_pages() const;
};

volume_archive::volume_archive(unsigned workers) : workers_(workers) {
  catalog_ = check_volume_setting(settings.dir, true);
  // Every table is looked at before the new message is read: when
  // something of the volumes' state is missing or damaged, it is made anew
  // from the pages, once.
  if (!catalog_) catalog_ = rebuild_volume_state(workers);
  others_ = std::make_unique<other_volumes>(settings.dir);
  if (!others_->open(*catalog_)) {
    catalog_ = rebuild_volume_state(workers);
    others_ = std::make_unique<other_volumes>(settings.dir);
    if (!others_->open(*catalog_))
      fatal_error(format_text("Couldn't read the volumes of \"%s\".", settings.dir.c_str()));
  }
  // The feed is made from a store of every message: with it on, the fields
  // of every message come from the tables. The search index needs only the
  // new message.
  bool whole_store = settings.feed != 0;
  n_ = static_cast<std::int32_t>(catalog_->messages());
  reset_store();
  if (whole_store) store_every_message(*others_, n_);
  store.last_message_number = whole_store ? n_ : 0;
}

const message_entry* volume_archive::place_new_message() {
  if (fetch_message(store.last_message_number) == nullptr) return nullptr;
  fresh_ = *fetch_message(store.last_message_number);
  name_ = volume_of(fresh_.fields);
  entry_ = catalog_->find(name_);
  std::vector<volume_member> members;
  if (entry_ != nullptr) members = volume_members(*catalog_, *entry_, others_->map.bytes());
  print_read_count(members.size());
  fresh_.number = n_;
  renumber_kept_values();
  members.push_back({n_, fresh_.fields, {}});
  volume_ = std::make_unique<volume_messages>(std::move(members), settings.reverse != 0);
  volume_id_ = entry_ != nullptr ? entry_->id : catalog_->next_id;
  open_views();
  return &fresh_;
}

void volume_archive::open_views() {
  // The tables of the other volumes, and the own volume's as it is now.
  std::vector<volume_table> tables;
  std::unordered_map<std::uint32_t, int> table_of_id;
  for (const auto& [id, at] : others_->table_of_id) {
    if (id == volume_id_) continue;
    table_of_id[id] = static_cast<int>(tables.size());
    tables.push_back(others_->tables[static_cast<std::size_t>(at)]);
  }
  tables.push_back(volume_->table());
  int own = static_cast<int>(tables.size()) - 1;
  std::string_view map = others_->map.bytes();
  view_ = std::make_unique<archive_view>(
      tables, [this, map, own, table_of_id = std::move(table_of_id)](std::int32_t m) {
        if (m == n_) return own;
        std::optional<std::uint32_t> id = volume_map_entry(map, m);
        if (!id || m > n_) return -1;
        if (*id == volume_id_) return own;
        auto at = table_of_id.find(*id);
        return at == table_of_id.end() ? -1 : at->second;
      });
  without_ = std::make_unique<archive_view>(others_->tables, [this, map](std::int32_t m) {
    std::optional<std::uint32_t> id = volume_map_entry(map, m);
    if (!id || m >= n_) return -1;
    auto at = others_->table_of_id.find(*id);
    return at == others_->table_of_id.end() ? -1 : at->second;
  });
}

void volume_archive::renumber_kept_values() {
  std::int32_t stored = store.last_message_number;
  if (stored == n_) return;
  // The page is written as message n: its reply values go there too.
  if (const reply_values* reply = fetch_reply_values(stored))
    keep_reply_values(n_, std::string(reply->msgid), std::string(reply->subject));
  // And the message as sent (settings.raw).
  if (const raw_message* raw = fetch_raw_message(stored)) {
    std::string separator(raw->separator), text(raw->text);
    keep_raw_message(n_, separator, text);
    // Without a store of every message the new one stands at 0 there,
    // where older message 0's text must be read from the archive.
    keep_raw_message(stored, "", "");
  }
}

changed_threads volume_archive::thread_changes() {
  // Found as the archive was without the new message and as it is now.
  changes_ = threads_changed_by(*without_, *view_, n_);
  return *changes_;
}

thread_page_finder volume_archive::thread_pages() const {
  if (settings.threadpages == 0 || !changes_) return {};
  return [this](std::int32_t m) {
    if (changes_->after.first_of(m) >= 0) return thread_page_first(changes_->after, m);
    std::int32_t first = view_->thread_start(m);
    // A message that answers another is on the page of its thread; one
    // that answers none is, when its thread has a page.
    if (first != m) return first;
    return is_regular_file(path_in_dir(settings.dir, thread_page_name(first, 0))) ? first : -1;
  };
}

void volume_archive::before_new_page() {
  // The threads of the new message's volume, and of any volume whose
  // messages now answer it, take their parents from the whole archive.
  const archive_view& view = *view_;
  volume_->link_replies([&view](std::int32_t m, bool& maybe) { return view.parent(m, maybe); });
  std::string_view map = others_->map.bytes();
  std::set<std::uint32_t> ids = volumes_losing_replies(*without_, view, n_, map, volume_id_);
  if (settings.threadpages != 0 && changes_)
    ids.merge(volumes_with_moved_starts(*changes_, view, map, volume_id_));
  rewrite_volumes(*catalog_, ids, view, map, workers_, thread_pages());
}

void volume_archive::new_page_published(const file_identity& identity) {
  // The table keeps the identity the new page was published with.
  volume_->set_identity(n_, identity);
}

void volume_archive::write_indexes() {
  volume_entry written = write_volume_folder(settings.dir, name_, *volume_, workers_, thread_pages());
  set_volume_map_entry(settings.dir, n_, volume_id_);
  if (entry_ == nullptr) {
    written.id = catalog_->next_id++;
    catalog_->volumes.push_back(written);
  } else {
    written.id = entry_->id;
    *entry_ = written;
  }
  catalog_->sort();
  publish_volume_catalog(settings.dir, *catalog_);
  write_volume_list(settings.dir, *catalog_, volume_setting_period(), settings.label, settings.archives,
                    settings.about);
}

}  // namespace

std::unique_ptr<update_target> open_volume_archive(unsigned workers) {
  return std::make_unique<volume_archive>(workers);
}
