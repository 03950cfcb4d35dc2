// The fields of a message as the mailbox reader starts and completes them.
#ifndef CORVANE_MAILBOX_READ_FIELDS_H
#define CORVANE_MAILBOX_READ_FIELDS_H

#include "store/store.h"

// The fields of a message before any of its lines is read: a message
// without a "From:" line has no sender.
message_fields fresh_fields();

// Hides the addresses (hide_addresses) in the fields that pages, indexes,
// the feed and the search index show: the separator date, date, name,
// email and subject, each cut again at its bound (with `utf8`, never inside
// a UTF-8 sequence). Ids and the reply reference keep their form:
// threading matches them.
void hide_addresses_in(message_fields& fields, bool utf8);

#endif
