// What a reply link names of a message (with settings.replyto): the whole
// id of its Message-Id header in any letter case and its whole subject,
// where the fields, cut at their bounds, do not hold them.
#ifndef CORVANE_MAILBOX_REPLY_VALUES_SEEN_H
#define CORVANE_MAILBOX_REPLY_VALUES_SEEN_H

#include <string>
#include <string_view>

#include "store/store.h"

class reply_values_seen {
 public:
  // Takes note of a header line of plain mail.
  void note(std::string_view line);

  // Sets `msgid` and `subject` to the whole id and subject of a message
  // whose fields are `fields`, where those do not hold them already (else
  // leaves them): of modern mail from its header block `block`, of plain
  // mail from the lines noted. The subject's addresses are hidden with
  // `hide`.
  void hand_over(std::string_view block, bool modern, bool hide, const message_fields& fields,
                 std::string& msgid, std::string& subject);

  // Makes ready for the next message.
  void forget() {
    msgid_.clear();
    subject_.clear();
  }

 private:
  std::string msgid_;
  std::string subject_;
};

#endif
