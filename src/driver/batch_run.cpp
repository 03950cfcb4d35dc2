#include "driver/batch_run.h"

#include <cstdio>
#include <string>
#include <vector>

#include "archive_dir/archive_lock.h"
#include "archive_dir/batch_stage.h"
#include "driver/copy_check.h"
#include "driver/update_folder.h"
#include "driver/update_run.h"
#include "mailbox/batch_input.h"
#include "mailbox/duplicates.h"
#include "mailbox/reader.h"
#include "settings/settings.h"
#include "store/store.h"
#include "volumes/volume_catalog.h"

namespace {

void show(const char* text, std::size_t count) {
  if (settings.progress == 0) return;
  std::printf(text, count);
  std::fflush(stdout);
}

// The messages of the batch that are no copies, in input order.
std::vector<std::string_view> messages_to_add(const batch_input& batch) {
  std::vector<std::string_view> kept;
  for (const batch_message& message : batch.messages)
    if (!leave_out_copy(message.msgid, message.body_sum)) kept.push_back(message.bytes);
  return kept;
}

// Adds each message to the archive in settings.dir as its own update run
// would; `starts_archive` when the folder held no archive. The folder is
// checked once, for the first: the later ones find the archive it began.
void add_each(const std::vector<std::string_view>& messages, bool starts_archive,
              unsigned workers) {
  int progress = settings.progress;
  settings.progress = 0;
  hold_duplicate_check(true);
  for (std::string_view message : messages) {
    reset_store();
    read_updates_from(message);
    update_checked_folder(workers, starts_archive);
    starts_archive = false;
  }
  read_updates_from(std::nullopt);
  hold_duplicate_check(false);
  settings.progress = progress;
}

}  // namespace

void run_batch(unsigned workers) {
  bool starts_archive = check_update_folder(settings.dir);
  // Only the archive's record of its messages tells what a copy is.
  if (settings.skipduplicates != 0 || keeps_message_record(settings.dir))
    begin_duplicate_check(settings.dir, settings.skipduplicates != 0, true);
  if (settings.progress != 0) {
    std::printf("Reading new messages...    ");
    std::fflush(stdout);
  }
  batch_input batch = read_batch_input(settings.mbox, settings.read_stdin);
  show("\b\b\b\b%4zu articles.\n", batch.messages.size());
  archive_lock lock = lock_archive(settings.dir);
  std::vector<std::string_view> messages = messages_to_add(batch);
  if (settings.skipduplicates != 0)
    show("Skipped %zu duplicate articles.\n", static_cast<std::size_t>(copies_left_out()));
  if (messages.empty()) {
    unlock_archive(lock);
    return;
  }
  std::string archive = settings.dir;
  settings.dir = begin_batch_stage(archive, {std::string(volume_map_name)});
  show("Adding %zu articles...\n", messages.size());
  add_each(messages, starts_archive, workers);
  publish_duplicate_record(settings.dir, true);
  end_duplicate_check();
  publish_batch_stage();
  settings.dir = archive;
  unlock_archive(lock);
}
