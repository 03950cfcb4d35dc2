// The record of the messages removed from an archive on request,
// "removed.state", which every run reads so that a removed message stays
// removed: a normal run over a mailbox that still holds it, and every
// update run.
//
// The file has the form of settings.state (settings_state.h), first line
// "corvane removed 1", one line per removed message:
//   "id <message id without angle brackets>"   a message with an id
//   "sum <16 hex digits>"                      one without, by fields_checksum
#ifndef CORVANE_ARCHIVE_DIR_REMOVAL_STATE_H
#define CORVANE_ARCHIVE_DIR_REMOVAL_STATE_H

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

constexpr std::string_view removal_state_name = "removed.state";

// What the record holds.
struct removal_record {
  std::set<std::string, std::less<>> ids;
  std::set<std::uint64_t> checksums;

  bool empty() const { return ids.empty() && checksums.empty(); }
};

// The text of the record, ids and checksums each ascending.
std::string removal_state_text(const removal_record& record);

// The record a text holds; nullopt when it is damaged or of another version.
std::optional<removal_record> parse_removal_state(std::string_view text);

// The record of `dir`: empty when there is none; ends the run through
// fatal_error when it is damaged, since a removed message must not come
// back.
removal_record load_removal_state(const std::string& dir);

// Writes the record of `dir` whole in place of any earlier one.
void publish_removal_state(const std::string& dir, const removal_record& record);

#endif
