// The messages as sent, by number, beside the message table.
#include "store/store.h"
#include "store/store_state.h"

void keep_raw_message(std::int32_t number, std::string_view separator, std::string_view text,
                      bool in_mailbox) {
  std::vector<raw_message>& raw = store_indexes().raw;
  // Numbers may be skipped: keeping message 5 first makes six slots, with 0 to 4 left empty.
  if (raw.size() <= static_cast<std::size_t>(number)) raw.resize(static_cast<std::size_t>(number) + 1);
  raw[static_cast<std::size_t>(number)] =
      raw_message{store.bodies.keep(separator), store.bodies.keep(text), in_mailbox};
}

// The pointer leads into a vector, so a later keep_raw_message that grows it can invalidate it.
const raw_message* fetch_raw_message(std::int32_t number) {
  if (!store.state || number < 0) return nullptr;
  const std::vector<raw_message>& raw = store.state->raw;
  if (static_cast<std::size_t>(number) >= raw.size()) return nullptr;
  const raw_message& message = raw[static_cast<std::size_t>(number)];
  // An empty separator marks a slot that only the resize filled, so such a number counts as not
  // kept.
  return message.separator.empty() ? nullptr : &message;
}
