// Reading a mailbox file in parts on several threads at once.
#ifndef CORVANE_MAILBOX_READING_IN_PARTS_H
#define CORVANE_MAILBOX_READING_IN_PARTS_H

#include <cstdint>

#include "mailbox/message_reader.h"

// Reads the `size` bytes of the file `fd` in parts (part_starts) on up to
// `workers` threads, numbering the messages into the store in mailbox order
// from 0, and prints the running count: gives what one reader over the
// whole file gives. With `defer`, bodies are left in the file.
read_outcome read_in_parts(int fd, std::uint64_t size, unsigned workers, bool defer);

#endif
