// The update target of an archive without volumes: the archive of one
// volume. Its table is the header state file, read back into the store
// with every page before the input; the store then holds the whole
// archive and answers every lookup.
#include "driver/update_run.h"
#include "driver/volume_layout.h"
#include "indexes/indexes.h"
#include "pages/article_writer.h"
#include "settings/settings.h"
#include "store/thread_map.h"
#include "update/archive_reader.h"
#include "update/header_state.h"

namespace {

class flat_archive final : public update_target {
 public:
  explicit flat_archive(unsigned workers) : workers_(workers) {
    check_volume_setting(settings.dir, true);
    old_pages_ = read_old_headers(settings.dir, header_state::load(settings.dir), workers);
    first_new_ = store.last_message_number;
    // The threads as the archive has them, to tell which thread mailboxes,
    // thread pages and links the new message changes.
    if (wants_thread_changes()) {
      build_threads(settings.reverse != 0);
      before_ = threads_of_store();
    }
  }

  bool writes_without_message() const override { return true; }

  const message_entry* place_new_message() override {
    if (fetch_message(first_new_) != nullptr) return fetch_message(store.last_message_number);
    // No page to write: the run still says it writes pages, and the store
    // ends where the pages end, as when a page is written.
    write_articles(settings.dir, settings.label, settings.overwrite, store.last_message_number);
    return nullptr;
  }

  const archive_lookup& lookup() const override { return lookup_; }

  changed_threads thread_changes() override { return {before_, threads_of_store()}; }

  std::int32_t first_new() const override { return first_new_; }

  void write_indexes() override {
    ::write_indexes(settings.dir, settings.label, settings.archives, settings.about, workers_);
  }

  // The old pages as they were found; a patched page no longer has that
  // identity and is read next time, as is the new page.
  void publish_state() override {
    header_state_writer state(settings.dir);
    state.add_stored(old_pages_);
    state.publish();
  }

 private:
  unsigned workers_;
  std::vector<file_identity> old_pages_;
  std::int32_t first_new_ = 0;
  thread_map before_;
  store_lookup lookup_;
};

}  // namespace

std::unique_ptr<update_target> open_flat_archive(unsigned workers) {
  return std::make_unique<flat_archive>(workers);
}
