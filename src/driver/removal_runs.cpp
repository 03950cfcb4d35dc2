#include "driver/removal_runs.h"

#include <memory>

#include "archive_dir/archive_lock.h"
#include "archive_dir/files.h"
#include "archive_dir/removal_state.h"
#include "driver/volume_layout.h"
#include "driver/volume_state.h"
#include "removal/removal_run.h"
#include "removal/removal_targets.h"
#include "settings/settings.h"
#include "store/removed_messages.h"
#include "volumes/volume_folder.h"

namespace {

// What a removal keeps of a volume archive between reading and writing.
struct volume_parts {
  volume_catalog catalog;
  std::unique_ptr<other_volumes> tables;
};

// The catalog and tables of the volume archive in settings.dir, made anew
// from the pages when something of them is missing or damaged.
void open_volumes(volume_parts& parts, std::optional<volume_catalog> catalog, unsigned workers) {
  if (!catalog) catalog = rebuild_volume_state(workers);
  parts.tables = std::make_unique<other_volumes>(settings.dir);
  if (!parts.tables->open(*catalog)) {
    catalog = rebuild_volume_state(workers);
    parts.tables = std::make_unique<other_volumes>(settings.dir);
    if (!parts.tables->open(*catalog))
      fatal_error(format_text("Couldn't read the volumes of \"%s\".", settings.dir.c_str()));
  }
  parts.catalog = std::move(*catalog);
}

// The layout of a volume archive: the fields of every message from the
// volumes' tables; the folders of the volumes that hold removed messages
// written anew (their indexes and tables), the others, the catalog and
// the map left as they are, since no count or date changes.
removal_layout volume_layout(std::optional<volume_catalog> catalog, unsigned workers) {
  auto parts = std::make_shared<volume_parts>();
  open_volumes(*parts, std::move(catalog), workers);
  removal_layout layout;
  layout.read = [parts] {
    reset_store();
    auto n = static_cast<std::int32_t>(parts->catalog.messages());
    store_every_message(*parts->tables, n);
    store.last_message_number = n - 1;
    build_threads(settings.reverse != 0);
  };
  layout.write_indexes = [parts, workers](const std::set<std::int32_t>& removed) {
    std::set<std::string> names;
    for (std::int32_t n : removed) names.insert(volume_of(fetch_message(n)->fields));
    thread_page_finder thread_pages = store_thread_pages();
    for (const volume_entry& entry : parts->catalog.volumes) {
      if (names.count(entry.name) == 0) continue;
      volume_messages volume(volume_members(parts->catalog, entry, parts->tables->map.bytes()),
                             settings.reverse != 0);
      volume.link_replies(stored_parent);
      write_volume_folder(settings.dir, entry.name, volume, workers, thread_pages);
    }
  };
  return layout;
}

}  // namespace

bool removes_messages() { return settings.increment != 0 && settings.remove != "NONE"; }

void run_removal(unsigned workers) {
  std::vector<removal_item> items = setting_items();
  if (items.empty()) return;
  archive_lock lock = lock_archive(settings.dir);
  std::optional<volume_catalog> catalog = check_volume_setting(settings.dir, true);
  if (settings.volume != "0")
    remove_messages(items, volume_layout(std::move(catalog), workers));
  else
    remove_messages(items, flat_layout(workers));
  unlock_archive(lock);
}

void keep_recorded_removals(const std::string& dir) {
  removal_record record = load_removal_state(dir);
  removals.ids = std::move(record.ids);
  removals.checksums = std::move(record.checksums);
}
