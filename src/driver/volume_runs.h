// The normal run of an archive cut into volumes (settings.volume not 0),
// after its pages. Its update runs go through update_run.h
// (open_volume_archive, in volume_update.cpp): the new message's page, the
// links patched into older pages, its volume's indexes and table, the map,
// the catalog and the volume list; nothing of the other volumes but the
// pages it patches (and the folders of volumes whose messages now answer
// it) is read or written.
#ifndef CORVANE_DRIVER_VOLUME_RUNS_H
#define CORVANE_DRIVER_VOLUME_RUNS_H

#include <cstdint>
#include <optional>
#include <vector>

#include "archive_dir/output_file.h"
#include "volumes/volume_catalog.h"

// After the pages of a normal run: every volume's folder, the map, the
// catalog and the volume list; with overwrite, what the archive held under
// another setting (`old`) is removed. `identities` holds the identity of
// each page written (inode 0: left alone).
// REQUIRES: the store holds every message.
void write_volume_archive(const std::vector<file_identity>& identities,
                          const std::optional<volume_catalog>& old, unsigned workers);

#endif
