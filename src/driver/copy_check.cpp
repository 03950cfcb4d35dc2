#include "driver/copy_check.h"

#include "archive_dir/archive_lock.h"
#include "archive_dir/files.h"
#include "archive_dir/message_sums.h"
#include "mailbox/duplicates.h"
#include "settings/settings.h"

namespace {

bool wanted(const std::string& dir) {
  return settings.skipduplicates != 0 || keeps_message_record(dir);
}

// Runs while the update run's lock is still held.
void publish_update_record() { publish_duplicate_record(settings.dir, true); }

}  // namespace

bool keeps_message_record(const std::string& dir) {
  return is_regular_file(path_in_dir(dir, std::string(message_sums_name)));
}

void begin_normal_copy_check(const std::string& dir) {
  if (wanted(dir)) begin_duplicate_check(dir, settings.skipduplicates != 0, false);
}

void finish_normal_copy_check(const std::string& dir) {
  publish_duplicate_record(dir, false);
  end_duplicate_check();
}

void begin_update_copy_check(const std::string& dir) {
  // A batch's check goes on across the runs that add its messages.
  if (duplicate_check_begun() || !wanted(dir)) return;
  begin_duplicate_check(dir, settings.skipduplicates != 0, true);
  set_before_unlock(publish_update_record);
}
