#include "mailbox/body_reread.h"

#include "mailbox/mailbox_file.h"
#include "mailbox/reader.h"
#include "settings/settings.h"

namespace {

// The body a thread read last.
struct read_body {
  std::uint64_t mailbox = 0;  // mailboxes_kept() when it was read
  std::int32_t number = -1;
  body_builder lines;
  message_body body;
};

}  // namespace

const message_body& body_of(const message_entry& message) {
  if (message.input_length == 0) return message.body;
  thread_local read_body last;
  if (last.number == message.number && last.mailbox == mailboxes_kept()) return last.body;
  last.number = -1;
  if (!read_message_body(mailbox_for_bodies(), message.input_start, message.input_length,
                         last.lines))
    fatal_error(format_text("Couldn't read mail archive \"%s\".", settings.mbox.c_str()));
  last.body.text = last.lines.text;
  last.body.pieces = last.lines.pieces.data();
  last.body.count = static_cast<std::uint32_t>(last.lines.pieces.size());
  last.number = message.number;
  last.mailbox = mailboxes_kept();
  return last.body;
}
