#include "store/removed_messages.h"

#include "archive_dir/file_checksum.h"

removal_list removals;

bool is_removed(const message_fields& fields) {
  return fields.email.empty() && fields.name == removed_text && fields.subject == removed_text;
}

void mark_removed(message_fields& fields) {
  fields.name = removed_text;
  fields.email.clear();
  fields.subject = removed_text;
}

std::uint64_t fields_checksum(const message_fields& fields) {
  // Each value ends in a NUL byte, which no field holds, so that no two
  // sets of values run together into the same text.
  std::string text;
  for (const std::string* value : {&fields.fromdate, &fields.date, &fields.name, &fields.email,
                                   &fields.subject, &fields.inreplyto}) {
    text += *value;
    text += '\0';
  }
  return state_checksum(text);
}

std::string_view bare_id(std::string_view id) {
  if (id.size() >= 2 && id.front() == '<' && id.back() == '>') return id.substr(1, id.size() - 2);
  return id;
}

bool removal_list::names(std::int32_t number, const message_fields& fields) const {
  if (numbers.count(number) != 0) return true;
  if (!fields.msgid.empty()) return ids.count(bare_id(fields.msgid)) != 0;
  return !checksums.empty() && checksums.count(fields_checksum(fields)) != 0;
}
