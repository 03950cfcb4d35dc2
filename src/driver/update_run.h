// The update run: one sequence for every archive, adding the message of
// the input to it. What differs between an archive without volumes and one
// cut into volumes is behind update_target: an archive without volumes is
// the archive of one volume, the whole archive, whose table is the header
// state file, whose folder is the archive directory and whose indexes
// have the top-level names.
//
// The sequence: lock the archive; open its state (update_target's
// constructor: the tables, or the pages read back); read the input; place
// the new message in the archive; write its page with the links the whole
// archive gives it; patch the links to it into older pages (and, with
// settings.raw, the thread mailboxes it changes; with settings.threadpages,
// the thread pages); write the indexes of its
// volume and what lists the volumes; the feed and the search index; the
// state; unlock.
#ifndef CORVANE_DRIVER_UPDATE_RUN_H
#define CORVANE_DRIVER_UPDATE_RUN_H

#include <cstdint>
#include <memory>

#include "archive_dir/output_file.h"
#include "settings/settings.h"
#include "store/store.h"
#include "volumes/archive_lookup.h"
#include "volumes/changed_threads.h"

class update_target {
 public:
  virtual ~update_target() = default;

  // Whether a run whose input holds no message still writes the indexes,
  // the feed, the search index and the state (an archive without volumes
  // does: an empty input into a new folder gives an archive of no pages).
  virtual bool writes_without_message() const = 0;

  // After the input was read: the new message, numbered as in the
  // archive, entered wherever the target looks messages up; nullptr when
  // the input held none.
  virtual const message_entry* place_new_message() = 0;

  // The whole archive with the new message in it.
  // REQUIRES: place_new_message gave a message.
  virtual const archive_lookup& lookup() const = 0;

  // The threads the new message changes, as they were and as they are now.
  // REQUIRES: as lookup(), and wants_thread_changes().
  virtual changed_threads thread_changes() = 0;

  // Before the new page is published: what the target works out of the
  // new message's place in the threads (a volume archive writes anew the
  // volumes whose messages now answer it).
  virtual void before_new_page() {}

  // The new page was published with `identity` (inode 0: left alone).
  virtual void new_page_published(const file_identity& identity) { (void)identity; }

  // The number of the first message new in this run: where the feed and
  // the search index take the new messages from.
  virtual std::int32_t first_new() const = 0;

  // Writes the indexes of the new message's volume (all of them without
  // volumes) and what lists the volumes.
  virtual void write_indexes() = 0;

  // Publishes the state written last, after the feed and the search index.
  virtual void publish_state() {}
};

// Whether the run finds the threads the new message changes: with
// settings.raw, whose thread mailboxes and the links to them follow the
// threads, and with settings.threadpages, whose thread pages do. A target that needs the threads as they were before the new
// message notes them when it is opened.
inline bool wants_thread_changes() { return settings.raw != 0 || settings.threadpages != 0; }

// The target of an archive without volumes / of a volume archive; each
// opens the archive's state as described above.
// REQUIRES: the archive is locked.
std::unique_ptr<update_target> open_flat_archive(unsigned workers);
std::unique_ptr<update_target> open_volume_archive(unsigned workers);

// The phases of an update run, after the settings are settled, with
// `workers` threads where a phase uses several.
void run_update(unsigned workers);

// The same after check_update_folder accepted the folder; `starts_archive`
// is what it gave (the folder held no archive yet).
void update_checked_folder(unsigned workers, bool starts_archive);

#endif
