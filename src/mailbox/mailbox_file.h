// The mailbox file that bodies are read again from, kept open for the run.
#ifndef CORVANE_MAILBOX_MAILBOX_FILE_H
#define CORVANE_MAILBOX_MAILBOX_FILE_H

#include <cstdint>

// Keeps the open descriptor `fd` of the mailbox for reading bodies again,
// closing one kept before; it stays open until the process ends or another
// mailbox is kept.
void keep_mailbox_for_bodies(int fd);

// The descriptor kept, or -1 when none is.
int mailbox_for_bodies();

// Counts the mailboxes kept so far, so that what was read from one is never
// taken for what another holds.
std::uint64_t mailboxes_kept();

#endif
