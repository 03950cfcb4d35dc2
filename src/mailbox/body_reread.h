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

#endif
