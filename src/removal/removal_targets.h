// Which messages of an archive a remove list names, and what the record of
// removed messages keeps of them.
#ifndef CORVANE_REMOVAL_REMOVAL_TARGETS_H
#define CORVANE_REMOVAL_REMOVAL_TARGETS_H

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archive_dir/removal_state.h"
#include "settings/setting_values.h"
#include "store/store.h"

// The fields of message n of the archive, or nullopt when it has none.
using fields_lookup = std::function<std::optional<message_fields>(std::int32_t n)>;

// The numbers of the messages with id `id` (bare, without angle brackets).
using id_lookup = std::function<std::vector<std::int32_t>(const std::string& id)>;

// The messages a remove list names, and how the record keeps them.
struct removal_targets {
  std::set<std::int32_t> numbers;
  removal_record record;  // the ids (or checksums) of those not removed before
};

// The messages `items` name in the archive in `dir`: a page number names
// its message, an id every message with that id. Ends the run through
// fatal_error, before anything is written, when an item names no message:
// "Archive \"dir\" holds no message 12 or <a@b>; nothing was removed."
removal_targets find_targets(const std::vector<removal_item>& items, const std::string& dir,
                             const fields_lookup& fields, const id_lookup& ids);

// The same over the store, which holds every message of the archive.
removal_targets find_stored_targets(const std::vector<removal_item>& items, const std::string& dir);

// The remove setting's items (checked when the settings were settled).
std::vector<removal_item> setting_items();

#endif
