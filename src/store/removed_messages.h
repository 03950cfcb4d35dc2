// Messages removed from an archive on request. A removed message keeps its
// number, its dates, its id and the id it answers (so that its replies and
// later mail still thread around it); its sender and subject are replaced
// by removed_text and an empty address, which every writer shows as
// removed and which pages, header states and volume tables carry as they
// carry any fields.
//
// The messages to remove are held in one process-wide list, set before a
// run reads its messages; insert_message marks every message it names as
// it enters the store, whichever reader adds it.
#ifndef CORVANE_STORE_REMOVED_MESSAGES_H
#define CORVANE_STORE_REMOVED_MESSAGES_H

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "store/store.h"

// What a removed message shows in place of its sender and subject.
constexpr std::string_view removed_text = "(removed)";

// True when `fields` are those of a removed message: name and subject
// removed_text, the address empty.
bool is_removed(const message_fields& fields);

// Replaces the sender's name and address and the subject by the removed
// form; everything else stays.
void mark_removed(message_fields& fields);

// A checksum of the fields a message without an id is known by: its
// separator date, Date header, sender and subject, and what it answers.
// The same for the fields a mailbox gives and those its page gives back.
std::uint64_t fields_checksum(const message_fields& fields);

// An id as the archive keeps it, for comparing: without its angle
// brackets. Examples: "<a@b>" -> "a@b", "a@b" -> "a@b", "<>" -> "".
std::string_view bare_id(std::string_view id);

// The messages to remove: by id (bare), by the checksum of the fields of
// one without an id, and by number (an update run that removes them).
struct removal_list {
  std::set<std::string, std::less<>> ids;
  std::set<std::uint64_t> checksums;
  std::set<std::int32_t> numbers;

  bool empty() const { return ids.empty() && checksums.empty() && numbers.empty(); }
  // Whether message `number` with `fields` is one to remove.
  bool names(std::int32_t number, const message_fields& fields) const;
};

// The list insert_message marks by; empty unless a run sets it.
extern removal_list removals;

#endif
