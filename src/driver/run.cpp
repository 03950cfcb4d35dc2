#include "driver/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <new>

#include "archive_dir/files.h"
#include "archive_dir/fresh_build.h"
#include "archive_dir/page_names.h"
#include "dates/clock.h"
#include "driver/batch_run.h"
#include "driver/copy_check.h"
#include "driver/options.h"
#include "driver/recorded_settings.h"
#include "driver/removal_runs.h"
#include "driver/update_run.h"
#include "driver/volume_layout.h"
#include "driver/volume_runs.h"
#include "feed/feed_writer.h"
#include "indexes/index_build.h"
#include "indexes/indexes.h"
#include "mailbox/reader.h"
#include "page_format/stylesheet.h"
#include "page_format/themed_frame.h"
#include "pages/article_writer.h"
#include "raw/thread_mailboxes.h"
#include "removal/removed_files.h"
#include "search/search_index.h"
#include "search/search_page.h"
#include "settings/settings.h"
#include "store/store.h"
#include "store/thread_map.h"
#include "thread_pages/thread_page_writer.h"
#include "update/archive_reader.h"
#include "update/header_state.h"

namespace {

// The threads a run may use: the threads setting, or one per online CPU
// when it is 0 or less.
unsigned worker_count() {
  if (settings.threads > 0) return static_cast<unsigned>(settings.threads);
  long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

// The indexes, and the feed when it is on. Messages numbered from
// `first_with_body` on have their bodies in the store. The indexes are
// published from `built` when they were built beside the pages.
void write_index_pages(std::int32_t first_with_body, index_build* built = nullptr) {
  if (built != nullptr)
    built->publish();
  else
    write_indexes(settings.dir, settings.label, settings.archives, settings.about, worker_count());
  if (settings.feed != 0) write_feed(settings.dir, settings.label, first_with_body);
}

// The search index of a normal run (which makes its folder), from the
// words gathered beside the pages, and its page.
void write_whole_search(std::future<search_words>& words) {
  write_search_index(settings.dir, postings_per_page, words.get(), worker_count());
  write_search_page(settings.dir, settings.label);
}

// Whether the header state needs the text of page n: a page heads with
// its stored fields, and most are listed as they are, without reading the
// page back.
bool state_reads_page(std::int32_t n) {
  const message_entry* message = fetch_message(n);
  return message == nullptr || !read_back_unchanged(message->fields);
}

// The thread mailboxes of a normal run (`threads` null: none). In a fresh
// build with more than one thread they are written on a thread of their
// own while the pages are, their folder being another than the pages', so
// that neither waits on the other's file creations; else after the pages.
class thread_mailbox_writing {
 public:
  explicit thread_mailbox_writing(const thread_map* threads) : threads_(threads) {
    if (threads_ == nullptr || worker_count() < 2 || !building_fresh()) return;
    // Made now, announced where the output has always said it.
    make_archive_dir(path_in_dir(settings.dir, thread_folder), false);
    beside_ = std::async(std::launch::async, write_new_thread_mailboxes, settings.dir, std::cref(*threads_),
                         store.last_message_number);
  }

  // Writes them, or waits for them to be written; a failure ends the run.
  void finish() {
    if (threads_ == nullptr) return;
    if (!beside_.valid()) {
      write_thread_mailboxes(settings.dir, *threads_);
      return;
    }
    announce_archive_dir(path_in_dir(settings.dir, thread_folder));
    std::string failure = beside_.get();
    if (!failure.empty()) fatal_error(failure);
  }

 private:
  const thread_map* threads_;
  std::future<std::string> beside_;
};

// A normal run of an archive cut into volumes.
void run_normal_volumes(const std::optional<volume_catalog>& old, const thread_map* threads) {
  std::vector<file_identity> identities;
  std::future<search_words> words;
  if (settings.search != 0)
    words = std::async(worker_count() > 1 ? std::launch::async : std::launch::deferred,
                       gather_search_words, store.last_message_number, worker_count());
  thread_mailbox_writing mailboxes(settings.raw != 0 ? threads : nullptr);
  write_articles(settings.dir, settings.label, settings.overwrite, 0,
                 [&identities](std::int32_t n, std::string_view, const file_identity& identity) {
                   identities.resize(static_cast<std::size_t>(n) + 1);
                   identities[static_cast<std::size_t>(n)] = identity;
                 },
                 worker_count(), threads);
  write_volume_archive(identities, old, worker_count());
  mailboxes.finish();
  if (settings.threadpages != 0) write_thread_pages(settings.dir, *threads, {stored_parent, store_feed_source()}, worker_count());
  if (settings.feed != 0) write_feed(settings.dir, settings.label, 0);
  if (settings.search != 0) write_whole_search(words);
}

// The archive of a normal run, written into settings.dir.
void write_normal_archive(const std::optional<volume_catalog>& old) {
  make_archive_dir(settings.dir);
  delete_files_of_removed(settings.dir);
  bool raw = settings.raw != 0;
  // The saved links and the thread pages both name each page's thread.
  bool mapped = raw || settings.threadpages != 0;
  thread_map threads;
  if (mapped) threads = threads_of_store();
  if (themed()) write_stylesheet(settings.dir, settings.overwrite);
  if (settings.volume != "0") {
    run_normal_volumes(old, mapped ? &threads : nullptr);
    return;
  }
  // The state file lists the pages this run writes; pages it leaves alone
  // are read by the next update run.
  header_state_writer state(settings.dir);
  // The search index's words are gathered from the store on a thread of
  // their own while the pages are written (by one thread: afterwards).
  std::future<search_words> words;
  if (settings.search != 0)
    words = std::async(worker_count() > 1 ? std::launch::async : std::launch::deferred,
                       gather_search_words, store.last_message_number, worker_count());
  // With more than one thread the indexes are built while the pages are
  // written, and published after them.
  std::unique_ptr<index_build> indexes;
  if (worker_count() > 1)
    indexes = start_store_indexes(settings.dir, settings.label, settings.archives, settings.about,
                                  worker_count());
  thread_mailbox_writing mailboxes(raw ? &threads : nullptr);
  write_articles(settings.dir, settings.label, settings.overwrite, 0,
                 [&state](std::int32_t n, std::string_view page, const file_identity& identity) {
                   if (state_reads_page(n)) {
                     // The page holds no Received header: its date stays the store's.
                     message_fields fields = fields_from_page(page);
                     if (const message_entry* message = fetch_message(n))
                       fields.dated = message->fields.dated;
                     state.add(n, identity, std::move(fields));
                   } else
                     state.add(n, identity, &fetch_message(n)->fields);
                 },
                 // Modern mail too: every page parses its own message, and
                 // no library object is shared between threads.
                 worker_count(), mapped ? &threads : nullptr, state_reads_page);
  write_index_pages(0, indexes.get());
  mailboxes.finish();
  if (settings.threadpages != 0) write_thread_pages(settings.dir, threads, {stored_parent, store_feed_source()}, worker_count());
  if (settings.search != 0) write_whole_search(words);
  state.publish();
  if (settings.overwrite != 0) remove_stale_layout(settings.dir, old, nullptr);
}

}  // namespace

void run_normal() {
  begin_normal_copy_check(settings.dir);
  keep_recorded_removals(settings.dir);
  read_mailbox(settings.mbox, settings.read_stdin, false, default_bodies_in_file_from,
               worker_count());
  std::optional<volume_catalog> old = check_volume_setting(settings.dir, false);
  // A new archive is built out of sight and appears whole at the end.
  settings.dir = begin_fresh_build(settings.dir);
  write_normal_archive(old);
  finish_normal_copy_check(settings.dir);
  record_settings(settings.dir);
  finish_fresh_build();
}

int run_program(int argc, char** argv) {
  // Every file and directory a run makes gets its mode set explicitly, so
  // the umask never decides one. Cleared, it lets each new page be made
  // with its final mode at once instead of needing a chmod of its own.
  mode_t saved_mask = ::umask(0);
  try {
    settle_settings(argc, argv);
    read_now();
    read_zone_name();
    read_current_year();
    if (settings.increment != 0 && settings.append != 0)
      run_batch(worker_count());
    else if (settings.increment != 0)
      run_update(worker_count());
    else
      run_normal();
  } catch (const std::bad_alloc&) {
    fatal_error("Ran out of memory!");
  }
  ::umask(saved_mask);
  return 0;
}
