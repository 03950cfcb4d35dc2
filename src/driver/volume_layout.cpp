/*
 * Compares the layout found on disk with the volume setting, writes the folder of a volume, and
 * clears away the layout a rebuild has replaced. The catalog that check_volume_setting loads
 * before the run writes is what remove_stale_layout later needs as the old state, since by then
 * the file on disk may describe the new volumes. Between the two, write_volume_folder turns the
 * messages of one volume into indexes and a table through volume_source.
 */
#include "driver/volume_layout.h"

#include <unistd.h>

#include <algorithm>
#include <memory>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "archive_dir/page_names.h"
#include "indexes/indexes.h"
#include "pages/article_writer.h"
#include "settings/settings.h"
#include "store/thread_map.h"
#include "update/header_state.h"

namespace {

// The index files an archive without volumes has at its top.
constexpr const char* flat_index_files[] = {"date.html", "thread.html", "subject.html",
                                            "author.html"};

// One of these files is enough. Numbered pages are no evidence here, because a volume archive
// keeps its pages in the top folder too.
bool has_flat_layout(const std::string& dir) {
  if (is_regular_file(path_in_dir(dir, std::string(header_state_name)))) return true;
  return std::any_of(std::begin(flat_index_files), std::end(flat_index_files),
                     [&](const char* name) { return is_regular_file(path_in_dir(dir, name)); });
}

void remove_file(const std::string& path) { ::unlink(path.c_str()); }

// Here rmdir succeeds only on an empty folder, so the files a volume consists of go first, and a
// folder that holds anything else stays. Results are ignored, so a file already gone does no harm.
void remove_volume_folder(const std::string& dir, const std::string& name) {
  std::string folder = path_in_dir(dir, name);
  for (const char* file : flat_index_files) remove_file(path_in_dir(folder, file));
  remove_file(path_in_dir(folder, "index.html"));
  remove_file(path_in_dir(folder, std::string(volume_table_name)));
  ::rmdir(folder.c_str());
}

}  // namespace

std::optional<volume_catalog> check_volume_setting(const std::string& dir, bool update) {
  std::optional<volume_catalog> catalog = load_volume_catalog(dir);
  bool may_change = !update && settings.overwrite != 0;
  // Stays empty while nothing conflicts. A catalog of period "month" under the setting "year"
  // gives "month"; top-level indexes without a catalog under "month" give "0". It may view into
  // the catalog, which therefore has to stay alive until the message is formatted.
  std::string_view built;
  if (catalog && catalog->period != settings.volume)
    built = catalog->period;
  else if (!catalog && settings.volume != "0" && has_flat_layout(dir))
    built = "0";
  if (!built.empty() && !may_change)
    fatal_error(format_text("Archive \"%s\" was built with volume %.*s; run with that setting, or "
                            "rebuild it with -x.",
                            dir.c_str(), static_cast<int>(built.size()), built.data()));
  return catalog;
}

index_source volume_source(const volume_messages& volume, const thread_page_finder& thread_pages) {
  index_source source;
  // The source holds pointers and references into the volume, not copies, so the volume must
  // outlive it.
  source.by_date = &volume.by_date();
  source.by_subject = &volume.by_subject();
  source.by_author = &volume.by_author();
  source.replies_of = [&volume](std::int32_t n) { return volume.replies_of(n); };
  source.is_reply = [&volume](std::int32_t n) { return volume.is_reply(n); };
  source.fields_of = [&volume](std::int32_t n) { return volume.fields_of(n); };
  source.oldest_seconds = volume.oldest_seconds();
  source.newest_seconds = volume.newest_seconds();
  source.count = static_cast<std::int64_t>(volume.members().size());
  // The indexes lie one folder below the pages they link to.
  source.up = "../";
  source.thread_page_first = thread_pages;
  return source;
}

volume_entry write_volume_folder(const std::string& dir, const std::string& name,
                                 const volume_messages& volume, unsigned workers,
                                 const thread_page_finder& thread_pages) {
  std::string folder = path_in_dir(dir, name);
  make_archive_dir(folder, false);
  write_indexes(folder, settings.label, settings.archives, settings.about, workers,
                volume_source(volume, thread_pages));
  publish_file(path_in_dir(folder, std::string(volume_table_name)), volume.table_bytes());
  volume_entry entry;
  entry.name = name;
  entry.count = static_cast<std::int64_t>(volume.members().size());
  entry.oldest = volume.oldest_seconds();
  entry.newest = volume.newest_seconds();
  return entry;
}

thread_page_finder store_thread_pages() {
  if (settings.threadpages == 0) return {};
  // The threads are worked out once, from the store as it is now. The finder shares ownership of
  // the map, so its copies stay usable after this function returns, but messages stored later are
  // not in it.
  auto threads = std::make_shared<const thread_map>(threads_of_store());
  return [threads](std::int32_t n) { return thread_page_first(*threads, n); };
}

void remove_stale_layout(const std::string& dir, const std::optional<volume_catalog>& old,
                         const volume_catalog* now) {
  if (now != nullptr) {
    for (const char* file : flat_index_files) remove_file(path_in_dir(dir, file));
    remove_file(path_in_dir(dir, std::string(header_state_name)));
  } else if (old) {
    remove_file(path_in_dir(dir, std::string(volume_catalog_name)));
    remove_file(path_in_dir(dir, std::string(volume_map_name)));
  }
  if (!old) return;
  for (const volume_entry& volume : old->volumes) {
    // Volumes are matched by name, not id. With old volumes A and B and new ones B and C, only the
    // folder of A is removed; without a new catalog all the old folders are.
    bool kept = now != nullptr && std::any_of(now->volumes.begin(), now->volumes.end(),
                                              [&](const volume_entry& v) { return v.name == volume.name; });
    if (!kept) remove_volume_folder(dir, volume.name);
  }
}
