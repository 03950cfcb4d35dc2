#include "mailbox/reply_values_seen.h"

#include <utility>

#include "mailbox/extract.h"
#include "mailbox/mime_fields.h"
#include "page_format/address_hiding.h"
#include "text/ascii_case.h"

// A reply names the message by the id of its Message-Id header in any
// letter case (the page's own fields take "Message-Id:" alone), and by its
// whole subject.
void reply_values_seen::note(std::string_view line) {
  static constexpr std::string_view id_header = "Message-Id:";
  if (folded_equal(line.substr(0, id_header.size()), id_header))
    msgid_ = extract_whole_message_id(line);
  else if (line.starts_with("Subject:"))
    subject_ = extract_whole_subject(line);
}

void reply_values_seen::hand_over(std::string_view block, bool modern, bool hide,
                                  const message_fields& fields, std::string& msgid,
                                  std::string& subject) {
  std::string id = modern ? uncut_message_id(block) : std::move(msgid_);
  std::string whole = modern ? uncut_subject(block) : std::move(subject_);
  if (hide) whole = hide_addresses(whole);
  if (id != fields.msgid) msgid = std::move(id);
  if (!whole.empty() && whole != fields.subject) subject = std::move(whole);
}
