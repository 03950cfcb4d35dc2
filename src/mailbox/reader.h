// Reading a Unix mailbox into the message store.
#ifndef CORVANE_MAILBOX_READER_H
#define CORVANE_MAILBOX_READER_H

#include <string>

// Reads the mailbox at `path` (standard input when `path` is "NONE" or
// `read_stdin` is on) into the store and builds the threads. In normal mode
// every message is read and numbered from 0, and store.last_message_number
// becomes the count minus one. In update mode exactly one message is read,
// numbered store.last_message_number, and "From " lines in it are dropped.
// Ends the run with "Couldn't open mail archive \"%s\"." when the file
// cannot be opened.
void read_mailbox(const std::string& path, bool read_stdin, bool update);

#endif
