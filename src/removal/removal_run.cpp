#include "removal/removal_run.h"

#include <map>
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
  // What links to each message, and which of its files its page names, as
  // the archive stands.
  std::map<std::int32_t, std::vector<std::int32_t>> linking;
  std::map<std::int32_t, std::vector<std::string>> files;
  // The search buckets its words lie in: all of them when a page is gone.
  std::set<std::uint32_t> buckets;
  bool every_bucket = false;
  for (std::int32_t n : targets.numbers) {
    linking[n] = pages_linking_to_message(n);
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
  bool raw = settings.raw != 0;
  thread_map threads;
  if (raw) threads = threads_of_store();
  for (std::int32_t n : targets.numbers) {
    publish_file(path_in_dir(dir, page_name(n)),
                 article_page(*fetch_message(n), settings.label, nullptr, raw ? &threads : nullptr));
    delete_files_of(dir, files[n], n);
    relabel_links_to(dir, linking[n], n);
  }
  layout.write_indexes(targets.numbers);
  if (settings.feed != 0) write_feed(dir, settings.label, store.last_message_number + 1);
  if (settings.search != 0)
    remove_from_search_index(dir, targets.numbers, postings_per_page, every_bucket ? nullptr : &buckets);
  if (raw)
    for (std::int32_t n : targets.numbers) drop_from_thread_mailbox(dir, threads, n);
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
