// Reading a Unix mailbox into the message store.
#ifndef CORVANE_MAILBOX_READER_H
#define CORVANE_MAILBOX_READER_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/body.h"

// Reads the mailbox at `path` (standard input when `path` is "NONE" or
// `read_stdin` is on) into the store and builds the threads. In normal mode
// every message is read and numbered from 0, and store.last_message_number
// becomes the count minus one. In update mode exactly one message is read,
// numbered store.last_message_number, and "From " lines in it are dropped;
// when its header block holds no separator line, it arrived now: its
// separator date is that of delivery_separator, the line a delivery agent
// writes with its sender's address and now.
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
// With settings.raw on, every message is also kept as sent
// (keep_raw_message): its separator line (when it has none, in update
// mode delivery_separator's, else stand_in_separator) and every byte of the input after it up to the next separator line
// that starts a message, as the input holds them (CR LF ends and NUL bytes
// too), with the "From " quoting of its lines undone as settings.raw says
// (2: mboxrd, else mboxo; see quoting_length). In update mode that is the
// whole input after its first line. With settings.hideaddresses on, both
// have their addresses hidden.
// While a duplicate check goes on (duplicates.h), a message that is a copy
// is left out as well, and with settings.progress and skipduplicates on the
// count of those is shown.
// Gives the number of messages left out.
// Ends the run with "Couldn't open mail archive \"%s\"." when the file
// cannot be opened, and with "Couldn't read mail archive \"%s\"." when
// reading it fails (a directory, an I/O error), before anything is written.
// When the run is a normal one and the mailbox a file of at least
// `bodies_in_file_from` bytes, the bodies are not kept: each message's
// place in the file goes to the store instead (note_message_input), the
// file stays open (keep_mailbox_for_bodies), and body_of reads a body again
// when its page is written. A small mailbox costs little memory, and its
// bodies are kept.
constexpr std::uint64_t default_bodies_in_file_from = std::uint64_t{16} << 20;
// With `workers` above 1, a normal run's mailbox file is cut into parts
// (part_starts) read by that many threads side by side, and the messages
// are numbered in mailbox order: the store, the output and the count shown
// are those of one reader.
std::int32_t read_mailbox(const std::string& path, bool read_stdin, bool update,
                          std::uint64_t bodies_in_file_from = default_bodies_in_file_from,
                          unsigned workers = 1);

// From now on update runs read `bytes` (which must outlive that) as their
// input, whatever the mailbox setting says; nullopt: their input again.
void read_updates_from(std::optional<std::string_view> bytes);

// Reads again the message whose bytes, read again from the mailbox file,
// are `bytes` (from `start` on in the file), as read_mailbox read it, and
// puts its body into `body`. False when they hold no whole message.
bool read_message_body(std::string_view bytes, std::uint64_t start, body_builder& body);

#endif
