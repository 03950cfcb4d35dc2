// The input of a batch (settings.append): the whole mailbox an update run
// is given, read before anything is written and split into its messages
// as a normal run splits a mailbox, so that each can be added as the
// input of an update run of its own would add it.
#ifndef CORVANE_MAILBOX_BATCH_INPUT_H
#define CORVANE_MAILBOX_BATCH_INPUT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One message of a batch: its bytes in the input, from its separator line
// to the next message's, and what the duplicate check asks of it.
struct batch_message {
  std::string_view bytes;
  std::string msgid;
  std::uint64_t body_sum = 0;  // while a duplicate check goes on
};

struct batch_input {
  std::string text;  // the whole input, which `messages` point into
  std::vector<batch_message> messages;
  std::int32_t refused = 0;  // left out as their senders asked (settings.noarchive)
};

// Reads the mailbox at `path` (standard input when `path` is "NONE" or
// `read_stdin` is on; compressed files and folders too) whole and splits
// it. A message that refuses archiving is left out. Ends the run, before
// anything is written, as read_mailbox does when the input cannot be
// opened or read, is cut short or its compressed data is damaged.
batch_input read_batch_input(const std::string& path, bool read_stdin);

#endif
