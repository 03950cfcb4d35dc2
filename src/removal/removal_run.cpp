#include "removal/removal_run.h"

#include <map>
#include <span>
#include <memory>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "archive_dir/page_names.h"
#include "archive_dir/removal_state.h"
#include "feed/feed_writer.h"
#include "indexes/indexes.h"
#include "pages/article_writer.h"
#include "raw/thread_mailboxes.h"
#include "removal/removal_targets.h"
#include "removal/removed_files.h"
#include "search/search_index.h"
#include "search/search_removal.h"
#include "settings/settings.h"
#include "store/removed_messages.h"
#include "store/store.h"
#include "store/thread_map.h"
#include "thread_pages/thread_page_writer.h"
#include "update/archive_reader.h"
#include "update/header_state.h"

namespace {

// The pages that link to message n in their navigation, as the store's
// threads give them.
std::vector<std::int32_t> pages_linking_to_message(std::int32_t n) {
  std::set<std::int32_t> pages = {n - 1, n + 1, before_in_thread(n)};
  const message_entry* message = fetch_message(n);
  if (message != nullptr && !message->fields.inreplyto.empty()) {
    bool maybe = false;
    pages.insert(find_message(message->fields.inreplyto, maybe));
  }
  for (const reply_link& reply : replies_of(n)) pages.insert(reply.frommsgnum);
  pages.erase(n);
  std::vector<std::int32_t> out;
  for (std::int32_t m : pages)
    if (m >= 0 && fetch_message(m) != nullptr) out.push_back(m);
  return out;
}

// Adds the new entries to the archive's record.
void record_removals(const std::string& dir, const removal_record& added) {
  removal_record record = load_removal_state(dir);
  record.ids.insert(added.ids.begin(), added.ids.end());
  record.checksums.insert(added.checksums.begin(), added.checksums.end());
  publish_removal_state(dir, record);
}

}  // namespace

void remove_messages(const std::vector<removal_item>& items, const removal_layout& layout) {
  const std::string& dir = settings.dir;
  layout.read();
  removal_targets targets = find_stored_targets(items, dir);
  // What links to each message, which of its files its page names and the
  // search buckets its words lie in (all of them when a page is gone), as
  // the archive stands; the threads as they are.
  std::set<std::int32_t> pages;
  std::map<std::int32_t, std::vector<std::string>> files;
  std::set<std::uint32_t> buckets;
  bool every_bucket = false;
  thread_map before = threads_of_store();
  std::set<std::int32_t> answering_by_subject;
  for (std::int32_t n : targets.numbers) {
    for (std::int32_t m : pages_linking_to_message(n)) pages.insert(m);
    std::span<const std::int32_t> thread = before.members(before.first_of(n));
    pages.insert(thread.begin(), thread.end());
    for (const reply_link& reply : replies_of(n))
      if (reply.maybereply) answering_by_subject.insert(reply.frommsgnum);
    std::optional<std::string> page = read_whole_file(path_in_dir(dir, page_name(n)));
    if (!page) every_bucket = true;
    if (settings.search != 0 && page) buckets.merge(buckets_of_page(*page, fetch_message(n)->fields));
    files[n] = files_linked_from(page.value_or(""), n);
    files[n].push_back(saved_message_name(n));
  }
  // Recorded first: whatever happens next, no later run brings them back.
  record_removals(dir, targets.record);
  // The archive again, the messages marked removed as they enter.
  removals.numbers = targets.numbers;
  layout.read();
  thread_map after = threads_of_store();
  // A message that answered one of them by its subject alone answers it no
  // more: its thread, and the one it joins, change.
  std::set<std::int32_t> rethreaded = targets.numbers;
  for (std::int32_t m : answering_by_subject) {
    bool still = false;
    for (std::int32_t n : targets.numbers)
      for (const reply_link& reply : replies_of(n)) still = still || reply.frommsgnum == m;
    if (!still) rethreaded.insert(m);
  }
  for (std::int32_t m : std::set<std::int32_t>(pages)) {
    std::span<const std::int32_t> thread = after.members(after.first_of(m));
    pages.insert(thread.begin(), thread.end());
  }
  bool raw = settings.raw != 0;
  for (std::int32_t n : targets.numbers) {
    publish_file(path_in_dir(dir, page_name(n)),
                 article_page(*fetch_message(n), settings.label, nullptr,
                              raw || settings.threadpages != 0 ? &after : nullptr));
    delete_files_of(dir, files[n], n);
  }
  // The navigation of the pages around them as a normal run gives it.
  for (std::int32_t m : pages) {
    if (targets.numbers.count(m) != 0 || m < 0) continue;
    std::string path = path_in_dir(dir, page_name(m));
    std::optional<std::string> text = read_whole_file(path);
    if (!text) continue;
    std::string changed = with_store_navigation(*text, m, raw ? &after : nullptr);
    for (std::int32_t n : targets.numbers) changed = with_removed_links(changed, n);
    if (changed != *text) publish_file(path, changed);
  }
  layout.write_indexes(rethreaded);
  if (settings.feed != 0) write_feed(dir, settings.label, store.last_message_number + 1);
  if (settings.search != 0)
    remove_from_search_index(dir, targets.numbers, postings_per_page, every_bucket ? nullptr : &buckets);
  if (raw) drop_from_thread_mailboxes(dir, before, after, targets.numbers);
  if (settings.threadpages != 0) rewrite_thread_pages_of(dir, before, after, targets.numbers);
}

removal_layout flat_layout(unsigned workers) {
  // The pages as the last reading found them; a page changed since has
  // another identity and is read by the next run.
  auto pages = std::make_shared<std::vector<file_identity>>();
  removal_layout layout;
  layout.read = [pages, workers] {
    reset_store();
    *pages = read_old_headers(settings.dir, header_state::load(settings.dir), workers);
    store.last_message_number = static_cast<std::int32_t>(pages->size()) - 1;
    build_threads(settings.reverse != 0);
  };
  layout.write_indexes = [pages, workers](const std::set<std::int32_t>&) {
    write_indexes(settings.dir, settings.label, settings.archives, settings.about, workers);
    header_state_writer state(settings.dir);
    state.add_stored(*pages);
    state.publish();
  };
  return layout;
}
