#include "driver/update_run.h"

#include "archive_dir/archive_lock.h"
#include "archive_dir/files.h"
#include "driver/copy_check.h"
#include "driver/recorded_settings.h"
#include "driver/removal_runs.h"
#include "driver/update_folder.h"
#include "feed/feed_writer.h"
#include "mailbox/reader.h"
#include "page_format/stylesheet.h"
#include "page_format/themed_frame.h"
#include "raw/thread_mailboxes.h"
#include "search/search_index.h"
#include "search/search_page.h"
#include "settings/settings.h"
#include "thread_pages/thread_page_writer.h"
#include "update/link_patcher.h"
#include "update/new_page.h"

namespace {

// The message that m answers in the whole archive, or -1.
std::int32_t answered_in(const archive_lookup& archive, std::int32_t m) {
  std::optional<message_fields> fields = archive.fields(m);
  if (!fields || fields->inreplyto.empty()) return -1;
  bool maybe = false;
  return archive.find(fields->inreplyto, maybe);
}

// The new message's page and the links, thread mailboxes and thread
// pages of older pages that change with it.
void add_new_message(update_target& target, const message_entry& fresh) {
  std::optional<changed_threads> threads;
  if (wants_thread_changes()) threads = target.thread_changes();
  target.before_new_page();
  const archive_lookup& archive = target.lookup();
  std::int32_t n = fresh.number;
  target.new_page_published(publish_new_page(settings.dir, settings.label, settings.overwrite, fresh,
                                             archive, threads ? &threads->after : nullptr));
  patch_links_to(settings.dir, n, fresh.fields, linking_pages(archive, n, fresh.fields));
  if (threads && settings.raw != 0) {
    // The links to the thread mailboxes, and the mailboxes, follow them.
    patch_saved_links(settings.dir, threads->before, threads->after, n);
    update_thread_mailboxes(settings.dir, threads->before, threads->after, n);
  }
  if (settings.threadpages != 0) {
    thread_sources sources{[&archive](std::int32_t m) { return answered_in(archive, m); },
                           update_feed_source(settings.dir, threads->before,
                                              [&archive](std::int32_t m) { return archive.fields(m); }, &fresh)};
    update_thread_pages(settings.dir, threads->before, threads->after, n, sources);
  }
}

// An update run after its folder was checked.
void update_archive(unsigned workers) {
  archive_lock lock = lock_archive(settings.dir);
  std::unique_ptr<update_target> target =
      settings.volume != "0" ? open_volume_archive(workers) : open_flat_archive(workers);
  if (read_mailbox(settings.mbox, settings.read_stdin, true) > 0) {
    // The sender asked not to be archived: the delivery succeeds and the
    // archive stays exactly as it was.
    unlock_archive(lock);
    return;
  }
  const message_entry* fresh = target->place_new_message();
  if (fresh == nullptr && !target->writes_without_message()) {
    unlock_archive(lock);
    return;
  }
  make_archive_dir(settings.dir);
  if (themed()) write_stylesheet(settings.dir, settings.overwrite);
  if (fresh != nullptr) add_new_message(*target, *fresh);
  target->write_indexes();
  std::int32_t first = target->first_new();
  if (settings.feed != 0) write_feed(settings.dir, settings.label, first);
  if (settings.search != 0) {
    make_search_folder(settings.dir);
    if (fresh != nullptr) add_message_to_search_index(settings.dir, *fresh, postings_per_page);
    write_search_page(settings.dir, settings.label);
  }
  target->publish_state();
  unlock_archive(lock);
}

}  // namespace

void run_update(unsigned workers) {
  if (removes_messages()) {
    run_removal(workers);
    return;
  }
  update_checked_folder(workers, check_update_folder(settings.dir));
}

void update_checked_folder(unsigned workers, bool starts_archive) {
  begin_update_copy_check(settings.dir);
  keep_recorded_removals(settings.dir);
  update_archive(workers);
  // An archive that deliveries start remembers their settings too.
  if (starts_archive && holds_archive(settings.dir)) record_settings(settings.dir);
}
