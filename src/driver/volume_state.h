// The state of a volume archive that its runs keep beside the pages: the
// table of each volume, the catalog and the map (see volume_catalog.h and
// volume_table.h), written from the store, made anew from the pages, and
// read back by update runs.
#ifndef CORVANE_DRIVER_VOLUME_STATE_H
#define CORVANE_DRIVER_VOLUME_STATE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive_dir/mapped_file.h"
#include "archive_dir/output_file.h"
#include "volumes/volume_catalog.h"
#include "volumes/volume_table.h"

// Writes a volume archive's folders (with `with_indexes` also their
// indexes, threaded as the store threads the whole archive; else only
// their tables), map and catalog from the store. `identities` holds the
// identity of each page (inode 0: unknown).
volume_catalog write_volumes_from_store(const std::vector<file_identity>& identities,
                                        bool with_indexes, unsigned workers);

// The parent the store's threading gives message n, or -1; `maybe` when
// it was found by subject only.
std::int32_t stored_parent(std::int32_t n, bool& maybe);

// Makes the tables, map and catalog of a volume archive anew from its pages,
// when they are missing or damaged. The indexes stay as they are.
volume_catalog rebuild_volume_state(unsigned workers);

// The tables of every volume, mapped, and which table holds which message.
struct other_volumes {
  std::vector<mapped_file> files;
  std::vector<volume_table> tables;
  std::unordered_map<std::uint32_t, int> table_of_id;  // by volume id
  mapped_file map;

  explicit other_volumes(const std::string& dir);

  // Maps the tables of `catalog`; false when one is missing or does not
  // hold a table of its count, or the map is short.
  bool open(const volume_catalog& catalog);
};

// The members of a volume: from its table, each checked against its page
// (a page changed since is read again), or, when the table fails its
// checksum, from the pages the map gives the volume.
std::vector<volume_member> volume_members(const volume_catalog& catalog, const volume_entry& entry,
                                          std::string_view map);

// Enters messages 0 to n - 1 in the store with the fields their tables
// hold and the placeholder body old messages get.
void store_every_message(const other_volumes& volumes, std::int32_t n);

#endif
