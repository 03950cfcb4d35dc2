/*
 * Writes the volumes, map and catalog first, because the volume list and the removal both work
 * from the catalog this returns; the former layout goes last, and only with overwrite.
 */
#include "driver/volume_runs.h"

#include "driver/volume_layout.h"
#include "driver/volume_state.h"
#include "indexes/volume_list.h"
#include "settings/settings.h"
#include "volumes/volume_folder.h"

void write_volume_archive(const std::vector<file_identity>& identities,
                          const std::optional<volume_catalog>& old, unsigned workers) {
  volume_catalog catalog = write_volumes_from_store(identities, true, workers);
  write_volume_list(settings.dir, catalog, volume_setting_period(), settings.label, settings.archives,
                    settings.about);
  if (settings.overwrite != 0) remove_stale_layout(settings.dir, old, &catalog);
}

