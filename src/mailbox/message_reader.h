// One reader's pass over a mailbox input: the line loop that splits it into
// messages, takes their fields from the header lines and keeps their
// bodies, and hands each message read to the store or to a caller.
#ifndef CORVANE_MAILBOX_MESSAGE_READER_H
#define CORVANE_MAILBOX_MESSAGE_READER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mailbox/from_quoting.h"
#include "mailbox/line_source.h"
#include "store/body.h"
#include "store/store.h"

// One message as read, before it is numbered into the store; a message
// left out as its sender asked is only `refused`.
struct read_message {
  bool refused = false;
  message_fields fields;
  message_body body;              // in the reader's arena, unless left in the file
  std::uint64_t input_start = 0;  // where it lies in the file when its body was left there
  std::uint64_t input_length = 0;
  std::string separator;  // with settings.raw: the message as sent
  std::string raw_text;
  // With settings.replyto: the whole id and subject of a reply to it where
  // the fields do not hold them (keep_reply_values).
  std::string reply_msgid;
  std::string reply_subject;
  // With a duplicate check going on: the checksum of its body.
  std::uint64_t body_sum = 0;
};

// Puts message `number` into the store, its orders and (with
// settings.raw) its text as sent.
void store_message(std::int32_t number, read_message& message);

// What reading the mailbox gave: the number after the last message, the
// messages left out, and whether reading failed.
struct read_outcome {
  std::int32_t next_number = 0;
  std::int32_t left_out = 0;
  bool failed = false;
};

// Reads the whole of `input` with one reader, straight into the store: in
// update mode its one message, numbered store.last_message_number, else
// every message, numbered from 0. With `defer_bodies`, bodies are not kept:
// the store learns where each message lies in the input instead.
read_outcome read_into_store(line_source& input, bool update, bool defer_bodies);

// Reads the whole of `input`, a part of a normal run's mailbox file, and
// hands its messages to `collected` in order instead of to the store, their
// bodies kept in `arena` (or, with `defer_bodies`, left in the file); a
// message left out as its sender asked is there only `refused`. Gives
// whether the end of the input completed a message; false when reading
// failed (input.failed()).
bool read_into_list(line_source& input, bool defer_bodies, std::vector<read_message>& collected,
                    body_arena& arena);

// Reads `input`, the bytes of one message read again, as it was read and
// puts its body into `body`. False when they hold no whole message or
// reading failed.
bool read_body_again(line_source& input, body_builder& body);

#endif
