// Reading a Unix mailbox into the message store.
#ifndef CORVANE_MAILBOX_READER_H
#define CORVANE_MAILBOX_READER_H

#include <cstdint>
#include <string>

// Reads the mailbox at `path` (standard input when `path` is "NONE" or
// `read_stdin` is on) into the store and builds the threads. In normal mode
// every message is read and numbered from 0, and store.last_message_number
// becomes the count minus one. In update mode exactly one message is read,
// numbered store.last_message_number, and "From " lines in it are dropped.
// Lines are read as line_source gives them (pieces of at most 999 bytes, CR
// LF ends taken off when the first line ends in CR LF); only the first piece
// of a line can be a separator line, a header line, the empty line that ends
// the header block or an In-Reply-To continuation: a later piece is body text
// in the body and dropped in the header block.
// With settings.mime on, messages are split the same way, but every line
// of a message (its whole header block included, the separator line left
// out) is kept in its body for the page writer to read as MIME, and the
// fields are taken from the header block by extract_mime_fields when the
// message ends.
// With settings.noarchive on, a message whose header block refuses
// archiving (refuses_archiving) is left out: it gets no number and does not
// reach the store. With settings.hideaddresses on, the addresses in the
// separator date, date, name, email and subject are hidden
// (hide_addresses), each cut again at its bound.
// Gives the number of messages left out.
// Ends the run with "Couldn't open mail archive \"%s\"." when the file
// cannot be opened, and with "Couldn't read mail archive \"%s\"." when
// reading it fails (a directory, an I/O error), before anything is written.
std::int32_t read_mailbox(const std::string& path, bool read_stdin, bool update);

#endif
