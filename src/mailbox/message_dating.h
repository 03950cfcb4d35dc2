// Dating a message from the sources the datefields setting names, while
// its header block is read: the first Received header is kept (with its
// continuation lines) only when a source needs it.
#ifndef CORVANE_MAILBOX_MESSAGE_DATING_H
#define CORVANE_MAILBOX_MESSAGE_DATING_H

#include <string>
#include <string_view>
#include <vector>

#include "settings/setting_values.h"
#include "store/store.h"

class message_dating {
 public:
  // Dates by settings.datefields (the separator line alone when it cannot
  // be read: the settings are checked before any mail is read).
  message_dating();

  // Notes a line of the header block; `starts_line` is false for the rest
  // of a line read in pieces.
  void note_header_line(std::string_view line, bool starts_line);

  // Sets fields.dated from the message's sources (left 0 when the
  // separator line alone dates messages, or no source is plausible).
  void date(message_fields& fields) const;

  // Makes ready for the next message's header block.
  void forget();

 private:
  std::vector<date_source> sources_;
  bool active_ = false;         // a source other than the separator line is named
  bool wants_received_ = false;
  bool received_seen_ = false;  // the first Received header has begun
  bool in_received_ = false;    // the lines read now continue it
  std::string received_;
};

// Sets fields.dated for a message read back from its page, as
// message_dating does: a page keeps the separator date and the Date
// header, but no Received header, so that source gives nothing.
void date_from_page(message_fields& fields);

#endif
