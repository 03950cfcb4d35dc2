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
};

// Puts message `number` into the store, its orders and (with
// settings.raw) its text as sent.
void store_message(std::int32_t number, read_message& message);

// Prints the running count as a message completed at a separator line
// leaves it (with settings.progress on, every tenth message).
void show_count(std::int32_t count);

// What a line does to the previous line, which only the forwarded-message
// rule reads: most lines become it, ignored headers and dropped separators
// of update mode leave it, a dropped forwarded separator empties it.
enum class previous_rule { becomes_previous, unchanged, emptied };

// The working state of one read: the message being read and the line loop's
// flags. Nothing of it outlives the read except what is handed to the store.
class mailbox_reader {
 public:
  // `input` gives the bytes of the pieces for the messages kept as sent.
  // With `defer_bodies`, bodies are not kept: the store learns where each
  // message lies in the input instead. With `capture`, the one message
  // read goes nowhere but into `capture`, its body complete.
  // With `collected`, messages are handed there instead of to the store,
  // their bodies kept in `arena`.
  mailbox_reader(bool update, std::int32_t first_number, const line_source& input,
                 bool defer_bodies = false, body_builder* capture = nullptr,
                 std::vector<read_message>* collected = nullptr, body_arena* arena = nullptr);

  void read_piece(const line_piece& piece);
  // Whether the lines coming now may be passed over in bulk: body lines of
  // a body left in the file, which only a separator line among them
  // changes anything for.
  bool passes_over_lines() const {
    return !in_header_ && defer_bodies_ && !raw_ && capture_ == nullptr;
  }
  // Takes note of lines passed over, `last` the last piece of them; none
  // began with a separator line.
  void passed_over(const line_piece& last);
  // Completes the last message, if its header block was ended; says
  // whether there was one.
  bool finish();
  std::int32_t next_number() const { return number_; }
  std::int32_t left_out() const { return left_out_; }
  // Whether exactly one message was read in capture mode.
  bool captured_one() const { return captured_ && !captured_twice_; }

 private:
  previous_rule read_header_line(const line_piece& piece);
  previous_rule read_raw_header_line(const line_piece& piece);
  previous_rule read_body_line(const line_piece& piece);
  // A body read again (capture) keeps the same lines; its fields are known
  // already and are not extracted again.
  bool reads_fields() const { return capture_ == nullptr; }
  void keep(const line_piece& piece) { body_.append_body_line(piece.text, piece.starts_line); }
  // A separator line where the message being read has nothing yet starts
  // it (the first line of the input, of an update run's message).
  void note_leading_separator() {
    if (raw_text_.empty() && separator_.empty()) took_separator_ = true;
  }
  void keep_input_bytes(const line_piece& piece);
  void complete_message();
  void keep_raw_message_text(read_message& message);
  // Hands the message over: to the store, or to the collected ones.
  void hand_over(read_message& message);
  void reset_message();

  bool update_;
  bool mime_;            // modern mail: the whole message is kept, its fields read at its end
  bool noarchive_;       // messages that refuse archiving are left out
  bool hide_addresses_;  // shown fields get their addresses hidden
  bool raw_;             // every message is also kept as sent
  bool defer_bodies_;    // bodies are read again when wanted
  body_builder* capture_;
  bool captured_ = false;
  bool captured_twice_ = false;
  std::vector<read_message>* collected_;
  body_arena* arena_;
  bool started_ = false;             // a piece was read
  std::uint64_t message_start_ = 0;  // where the message being read begins in the input
  std::uint64_t input_end_ = 0;      // where the last piece read ends
  from_quoting quoting_;
  const line_source& input_;
  std::int32_t number_;
  std::int32_t left_out_ = 0;  // messages left out as their senders asked
  bool refused_ = false;       // the message being read refuses archiving
  std::string previous_;
  message_fields fields_;
  body_builder body_;
  bool in_header_ = true;
  bool subject_seen_ = false;
  bool date_seen_ = false;
  bool continuation_allowed_ = false;
  std::size_t header_bytes_ = 0;  // with mime_: the kept header block's length
  // With raw_: the message as sent, its separator line, whether the piece
  // just read is a separator line and whether the pieces read now continue
  // one.
  std::string raw_text_;
  std::string separator_;
  bool took_separator_ = false;
  bool in_separator_ = false;
};

// Reads the whole of `input` with `reader`.
void read_all(line_source& input, mailbox_reader& reader);

// What reading the mailbox gave: the number after the last message, the
// messages left out, and whether reading failed.
struct read_outcome {
  std::int32_t next_number = 0;
  std::int32_t left_out = 0;
  bool failed = false;
};

#endif
