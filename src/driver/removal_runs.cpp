#include "driver/removal_runs.h"

#include "archive_dir/archive_lock.h"
#include "archive_dir/files.h"
#include "archive_dir/removal_state.h"
#include "driver/volume_layout.h"
#include "removal/flat_removal.h"
#include "removal/removal_targets.h"
#include "settings/settings.h"
#include "store/removed_messages.h"

bool removes_messages() { return settings.increment != 0 && settings.remove != "NONE"; }

void run_removal(unsigned workers) {
  std::vector<removal_item> items = setting_items();
  if (items.empty()) return;
  archive_lock lock = lock_archive(settings.dir);
  check_volume_setting(settings.dir, true);
  if (settings.volume != "0")
    fatal_error("Removing messages from an archive with volumes is not built yet.");
  remove_from_flat_archive(items, workers);
  unlock_archive(lock);
}

void keep_recorded_removals(const std::string& dir) {
  removal_record record = load_removal_state(dir);
  removals.ids = std::move(record.ids);
  removals.checksums = std::move(record.checksums);
}
