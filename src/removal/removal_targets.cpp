/*
 * Turns the items of a remove list into message numbers and the entries by which the record knows
 * those messages. The matching reaches messages only through two lookups, one by number and one by
 * id; the store's version builds an id index and passes lookups over it. Numbers are gathered for
 * every item before the check for missing ones, and the record is filled after it.
 */
#include "removal/removal_targets.h"

#include <unordered_map>

#include "settings/settings.h"
#include "store/removed_messages.h"

namespace {

// How an item is named in the message of items not found.
std::string shown_item(const removal_item& item) {
  return item.by_number ? std::to_string(item.number) : "<" + item.id + ">";
}

// "a", "a or b", "a, b or c".
std::string listed(const std::vector<std::string>& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
    out += words[i];
  }
  return out;
}

}  // namespace

removal_targets find_targets(const std::vector<removal_item>& items, const std::string& dir,
                             const fields_lookup& fields, const id_lookup& ids) {
  removal_targets targets;
  std::vector<std::string> missing;
  for (const removal_item& item : items) {
    std::vector<std::int32_t> found;
    if (item.by_number) {
      if (fields(item.number)) found.push_back(item.number);
    } else {
      found = ids(item.id);
    }
    // Misses are collected so that one message names them all: unknown items 12 and a@b give "12
    // or <a@b>".
    if (found.empty()) missing.push_back(shown_item(item));
    targets.numbers.insert(found.begin(), found.end());
  }
  if (!missing.empty())
    fatal_error(format_text("Archive \"%s\" holds no message %s; nothing was removed.", dir.c_str(),
                            listed(missing).c_str()));
  for (std::int32_t n : targets.numbers) {
    std::optional<message_fields> held = fields(n);
    // A message already removed stays in `numbers` but adds nothing to the record.
    if (!held || is_removed(*held)) continue;
    if (!held->msgid.empty())
      targets.record.ids.insert(std::string(bare_id(held->msgid)));
    else
      targets.record.checksums.insert(fields_checksum(*held));
  }
  return targets;
}

removal_targets find_stored_targets(const std::vector<removal_item>& items, const std::string& dir) {
  std::unordered_map<std::string, std::vector<std::int32_t>> by_id;
  // The first number the store does not hold ends the loop. If messages 3 and 8 share an id,
  // naming it selects both.
  for (std::int32_t n = 0; const message_entry* message = fetch_message(n); ++n)
    if (!message->fields.msgid.empty()) by_id[std::string(bare_id(message->fields.msgid))].push_back(n);
  return find_targets(
      items, dir,
      [](std::int32_t n) -> std::optional<message_fields> {
        const message_entry* message = fetch_message(n);
        if (message == nullptr) return std::nullopt;
        return message->fields;
      },
      [&by_id](const std::string& id) {
        auto found = by_id.find(id);
        return found == by_id.end() ? std::vector<std::int32_t>{} : found->second;
      });
}

std::vector<removal_item> setting_items() {
  std::string bad;
  // A setting that cannot be read gives an empty list.
  return read_removal_items(settings.remove, bad).value_or(std::vector<removal_item>{});
}
