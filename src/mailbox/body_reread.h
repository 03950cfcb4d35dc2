// The body of a message, wherever the store keeps it.
#ifndef CORVANE_MAILBOX_BODY_REREAD_H
#define CORVANE_MAILBOX_BODY_REREAD_H

#include "store/body.h"
#include "store/store.h"

// The lines of `message`'s body: the store's own, or, for a message whose
// body the reader left in the mailbox file, the body read again from there.
// The view of a body read again lives until the calling thread asks for
// another message's body; asking again for the same message costs nothing.
// Bodies are read from the file a stretch at a time, the stretch starting
// with the body asked for. Ends the run with "Couldn't read mail archive
// \"%s\"." when the mailbox no longer holds the message (it was cut short
// meanwhile) as its stretch is read.
const message_body& body_of(const message_entry& message);

// The text of `message` as sent, `raw` being what the store kept of it:
// raw.text, or, for a text the reader left in the mailbox file
// (raw.in_mailbox), the text read again from there as sent_text_from
// makes it, quoted as settings.raw says and with its addresses hidden
// while settings.hideaddresses is on. Ends the run as body_of does when the
// mailbox no longer holds the message.
std::string sent_text_of(const message_entry& message, const raw_message& raw);

#endif
