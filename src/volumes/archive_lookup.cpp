/*
 * Answers archive lookups from the message store in memory by passing each question to the store's
 * own functions.
 */
#include "volumes/archive_lookup.h"

std::optional<message_fields> store_lookup::fields(std::int32_t n) const {
  const message_entry* message = fetch_message(n);
  if (message == nullptr) return std::nullopt;
  return message->fields;
}

std::int32_t store_lookup::find(std::string_view reference, bool& maybe) const {
  return find_message(reference, maybe);
}

std::vector<reply_link> store_lookup::replies_of(std::int32_t x) const {
  // The `::` picks the store's function; without it the member would call itself. The span is
  // copied into a vector the caller owns.
  std::span<const reply_link> replies = ::replies_of(x);
  return {replies.begin(), replies.end()};
}

std::int32_t store_lookup::next_in_thread(std::int32_t n) const { return ::next_in_thread(n); }

std::int32_t store_lookup::before_in_thread(std::int32_t n) const { return ::before_in_thread(n); }
