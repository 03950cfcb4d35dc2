#include "mailbox/read_fields.h"

#include <cstddef>
#include <string>

#include "mime/utf8_text.h"
#include "page_format/address_hiding.h"

namespace {

// `value` with its addresses hidden, cut again at `bound` where hiding made
// it longer (in modern mail never inside a UTF-8 sequence), so that an
// update run reads back from the page exactly what this run keeps.
void hide_in_field(std::string& value, std::size_t bound, bool utf8) {
  if (!holds_address(value)) return;
  value = hide_addresses(value);
  if (value.size() > bound) value.resize(utf8 ? cut_utf8(value, bound).size() : bound);
}

}  // namespace

message_fields fresh_fields() {
  message_fields fields;
  fields.name = "(no name)";
  fields.email = "(no email)";
  return fields;
}

void hide_addresses_in(message_fields& fields, bool utf8) {
  hide_in_field(fields.fromdate, max_fromdate, utf8);
  hide_in_field(fields.date, max_date, utf8);
  hide_in_field(fields.name, max_name, utf8);
  hide_in_field(fields.email, max_email, utf8);
  hide_in_field(fields.subject, max_subject, utf8);
}
