#include "mailbox/message_reader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "mailbox/archive_consent.h"
#include "mailbox/duplicates.h"
#include "mailbox/extract.h"
#include "mailbox/message_dating.h"
#include "mailbox/mime_fields.h"
#include "mailbox/progress_count.h"
#include "mailbox/read_fields.h"
#include "mailbox/reply_values_seen.h"
#include "mailbox/sent_text.h"
#include "settings/settings.h"
#include "store/removed_messages.h"

namespace {

constexpr std::string_view forwarded_marker = "Forwarded message:";

bool begins(std::string_view line, std::string_view prefix) { return line.starts_with(prefix); }

// The same for a literal prefix: its length is known, so the comparison is
// made in place rather than by a call. Header lines meet a dozen of these.
template <std::size_t size>
bool begins(std::string_view line, const char (&prefix)[size]) {
  return line.size() >= size - 1 && std::memcmp(line.data(), prefix, size - 1) == 0;
}

bool contains(std::string_view line, std::string_view part) {
  return line.find(part) != std::string_view::npos;
}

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
    return !in_header_ && defer_bodies_ && !sums_ && capture_ == nullptr;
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
  // Whether messages are read as modern mail (settings.mime).
  bool reads_modern_mail() const { return mime_; }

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
    has_separator_ = true;
    if (sent_.empty()) sent_.take_separator();
  }
  // An update run's message that came without a separator line arrived
  // now: it is dated and gets the line as a delivery agent would write it.
  void date_by_arrival();
  void complete_message();
  // Hands the message over: to the store, or to the collected ones.
  void hand_over(read_message& message);
  void reset_message();

  bool update_;
  bool mime_;            // modern mail: the whole message is kept, its fields read at its end
  bool noarchive_;       // messages that refuse archiving are left out
  bool hide_addresses_;  // shown fields get their addresses hidden
  bool raw_;             // every message is also kept as sent
  bool reply_values_;    // the whole id and subject are kept for reply links
  bool defer_bodies_;    // bodies are read again when wanted
  bool sums_;            // bodies are checksummed for the duplicate check
  body_builder* capture_;
  bool captured_ = false;
  bool captured_twice_ = false;
  std::vector<read_message>* collected_;
  body_arena* arena_;
  bool started_ = false;             // a piece was read
  std::uint64_t message_start_ = 0;  // where the message being read begins in the input
  std::uint64_t input_end_ = 0;      // where the last piece read ends
  const line_source& input_;
  std::int32_t number_;
  std::int32_t left_out_ = 0;  // messages left out as their senders asked
  bool refused_ = false;       // the message being read refuses archiving
  std::string previous_;
  message_fields fields_;
  message_dating dating_;
  body_builder body_;
  bool in_header_ = true;
  bool subject_seen_ = false;
  bool date_seen_ = false;
  bool continuation_allowed_ = false;
  std::size_t header_bytes_ = 0;  // with mime_: the kept header block's length
  sent_text sent_;  // with raw_: the message as sent
  reply_values_seen reply_values_seen_;  // with reply_values_
  bool has_separator_ = false;  // the header block held a separator line
  body_checksum body_sum_;      // with sums_
};

mailbox_reader::mailbox_reader(bool update, std::int32_t first_number, const line_source& input,
                               bool defer_bodies, body_builder* capture,
                               std::vector<read_message>* collected, body_arena* arena)
    : update_(update),
      mime_(settings.mime != 0),
      noarchive_(settings.noarchive != 0 && capture == nullptr),
      hide_addresses_(settings.hideaddresses != 0),
      raw_(settings.raw != 0 && capture == nullptr),
      reply_values_(settings.replyto != "NONE" && !settings.replyto.empty() && capture == nullptr),
      defer_bodies_(defer_bodies),
      sums_(duplicate_check_on() && capture == nullptr),
      capture_(capture),
      collected_(collected),
      arena_(arena != nullptr ? arena : &store.bodies),
      input_(input),
      number_(first_number),
      fields_(fresh_fields()),
      // A message left in the file is read again as sent when its saved
      // file is written; only its separator line is kept.
      sent_(settings.raw == 2 ? from_quoting::mboxrd : from_quoting::mboxo, defer_bodies) {
  previous_.reserve(max_line_piece);
  // A body read again grows in the room the last one read took.
  if (capture_ != nullptr) {
    std::swap(body_, *capture_);
    body_.clear();
  }
}

void mailbox_reader::read_piece(const line_piece& piece) {
  if (!started_) {
    message_start_ = piece.offset;
    started_ = true;
  }
  if (noarchive_ && in_header_ && piece.starts_line && refuses_archiving(piece.text))
    refused_ = true;
  previous_rule rule = in_header_ ? read_header_line(piece) : read_body_line(piece);
  // The line before is looked at only in a body, and the line that ends a
  // header block becomes it: lines read while in a header block need not
  // be kept.
  if (rule == previous_rule::becomes_previous && !in_header_)
    previous_.assign(piece.text);
  else if (rule == previous_rule::emptied)
    previous_.clear();
  if (raw_) sent_.keep(piece, input_);
  sent_.piece_done();
  input_end_ = piece.offset + piece.text.size() + (piece.dropped_cr ? 1 : 0);
}

void mailbox_reader::passed_over(const line_piece& last) {
  previous_.assign(last.text);
  sent_.piece_done();
  input_end_ = last.offset + last.text.size() + (last.dropped_cr ? 1 : 0);
}

previous_rule mailbox_reader::read_header_line(const line_piece& piece) {
  // Only the first piece of a line can be a header or end the header block:
  // the rest of an over-long line is dropped like any other unknown line.
  if (reads_fields()) dating_.note_header_line(piece.text, piece.starts_line);
  if (mime_) return read_raw_header_line(piece);
  if (!piece.starts_line) return previous_rule::becomes_previous;
  std::string_view line = piece.text;
  if (begins(line, "Received:") || begins(line, "Return-Path:") || begins(line, "Cc:") ||
      begins(line, "X-") || begins(line, "Flags:"))
    return previous_rule::unchanged;
  bool fields = reads_fields();
  if (reply_values_) reply_values_seen_.note(line);
  if (begins(line, separator_start)) {
    if (fields) fields_.fromdate = extract_from_line_date(line);
    note_leading_separator();
    return previous_rule::becomes_previous;
  }
  if (begins(line, "Date:")) {
    if (fields) fields_.date = extract_date(line);
    date_seen_ = true;
  } else if (begins(line, "From:")) {
    if (fields) extract_sender(line, fields_.name, fields_.email);
  } else if (begins(line, "Message-Id:")) {
    if (fields) fields_.msgid = extract_message_id(line);
  } else if (begins(line, "Subject:")) {
    if (fields) fields_.subject = extract_subject(line);
    subject_seen_ = true;
  } else if (begins(line, "In-Reply-To:")) {
    if (fields) fields_.inreplyto = extract_reply_reference(line);
    continuation_allowed_ = true;
  } else if ((begins(line, "    ") || begins(line, "\t")) && contains(line, "<") &&
             contains(line, ">") && contains(line, "@") && continuation_allowed_) {
    if (fields) fields_.inreplyto = extract_reply_reference(line);
    continuation_allowed_ = false;
  } else if (begins(line, "To:")) {
    // kept as it is
  } else if (begins(line, "\n")) {
    in_header_ = false;
  } else {
    return previous_rule::becomes_previous;  // dropped
  }
  // A body left in the file is read again whole, header lines included.
  if (!defer_bodies_) keep(piece);
  return previous_rule::becomes_previous;
}

// Modern mail keeps every header line, so that the page writer can read the
// message whole; the fields are taken from the block when the message ends.
previous_rule mailbox_reader::read_raw_header_line(const line_piece& piece) {
  std::string_view line = piece.text;
  if (piece.starts_line && begins(line, "From ")) {
    if (reads_fields()) fields_.fromdate = extract_from_line_date(line);
    note_leading_separator();
    return previous_rule::becomes_previous;
  }
  keep(piece);
  if (piece.starts_line && begins(line, "\n")) {
    in_header_ = false;
    header_bytes_ = body_.text.size();
  }
  return previous_rule::becomes_previous;
}

previous_rule mailbox_reader::read_body_line(const line_piece& piece) {
  std::string_view line = piece.text;
  // The rest of an over-long line is body text, whatever it begins with: a
  // long line cannot forge a separator line.
  bool splits = piece.starts_line && begins(line, separator_start) && !update_ &&
                !contains(previous_, forwarded_marker);
  // A separator line that starts the next message belongs to it, not to
  // this one's body.
  if (sums_ && !splits) body_sum_.add(line, piece.starts_line);
  if (!piece.starts_line || !begins(line, separator_start)) {
    if (!defer_bodies_) keep(piece);
    return previous_rule::becomes_previous;
  }
  // In update mode the input is one message: separator lines in it go.
  if (update_) return previous_rule::unchanged;
  // A forwarded message's own separator line does not split the message.
  if (!splits) return previous_rule::emptied;
  complete_message();
  message_start_ = piece.offset;
  // Readers of a part leave the count to the merge.
  if (capture_ == nullptr && collected_ == nullptr) show_count(number_);
  if (reads_fields()) fields_.fromdate = extract_from_line_date(line);
  sent_.take_separator();
  has_separator_ = true;
  return previous_rule::becomes_previous;
}

void mailbox_reader::complete_message() {
  if (capture_ != nullptr) {
    while (body_.blank_trailing_line()) {
    }
    std::swap(*capture_, body_);
    // A second message in the bytes means they are no longer the ones read.
    captured_twice_ = captured_;
    captured_ = true;
    reset_message();
    return;
  }
  if (refused_) {
    // Left out whole: no number, no page, nothing in the store to link to.
    ++left_out_;
    if (collected_ != nullptr) {
      collected_->emplace_back();
      collected_->back().refused = true;
    }
    fields_ = fresh_fields();
    reset_message();
    return;
  }
  if (mime_) {
    header_findings found =
        extract_mime_fields(std::string_view(body_.text).substr(0, header_bytes_), fields_);
    subject_seen_ = found.subject_seen;
    date_seen_ = found.date_seen;
  }
  if (!subject_seen_) fields_.subject = "(no subject)";
  if (!date_seen_) fields_.date = "(no date)";
  if (update_ && !has_separator_) date_by_arrival();
  dating_.date(fields_);
  if (hide_addresses_) hide_addresses_in(fields_, mime_);
  if (fields_.inreplyto.empty()) reply_reference_from_subject(fields_.inreplyto, fields_.subject);
  while (body_.blank_trailing_line()) {
  }
  // Every message starts from fresh fields: the sender, id and separator
  // date of one message never pass to the next.
  read_message message;
  message.fields = std::move(fields_);
  fields_ = fresh_fields();
  if (reply_values_)
    reply_values_seen_.hand_over(std::string_view(body_.text).substr(0, header_bytes_), mime_,
                                 hide_addresses_, message.fields, message.reply_msgid,
                                 message.reply_subject);
  if (defer_bodies_) {
    message.input_start = message_start_;
    message.input_length = input_end_ - message_start_;
  } else {
    message.body = keep_body(*arena_, body_);
  }
  if (raw_) {
    message.separator = sent_.separator(hide_addresses_);
    message.raw_text = sent_.take_text(hide_addresses_);
  }
  if (sums_) {
    message.body_sum = body_sum_.value();
    // Messages read in parts are checked in input order when numbered.
    if (collected_ == nullptr && leave_out_copy(message.fields.msgid, message.body_sum)) {
      ++left_out_;
      reset_message();
      return;
    }
  }
  hand_over(message);
  reset_message();
  ++number_;
}

void mailbox_reader::date_by_arrival() {
  std::string line = delivery_separator(fields_.email);
  fields_.fromdate = extract_from_line_date(line);
  sent_.set_separator(std::move(line));
}

void mailbox_reader::hand_over(read_message& message) {
  if (collected_ != nullptr)
    collected_->push_back(std::move(message));
  else
    store_message(number_, message);
}

// Makes ready for the next message's header block.
void mailbox_reader::reset_message() {
  in_header_ = true;
  continuation_allowed_ = false;
  subject_seen_ = false;
  date_seen_ = false;
  refused_ = false;
  body_.clear();
  sent_.forget();
  has_separator_ = false;
  reply_values_seen_.forget();
  dating_.forget();
  body_sum_.reset();
}

bool mailbox_reader::finish() {
  if (in_header_) return false;
  complete_message();
  return true;
}

// Reads the whole of `input` with `reader`. Modern mail passes over a
// byte-order mark at the start of the input (editors save one), so that a
// separator line behind it is read as one.
void read_all(line_source& input, mailbox_reader& reader) {
  if (reader.reads_modern_mail()) input.skip_byte_order_mark();
  line_piece piece;
  while (input.next(piece)) {
    reader.read_piece(piece);
    if (reader.passes_over_lines() && input.skip_lines(piece)) reader.passed_over(piece);
  }
}

}  // namespace

void store_message(std::int32_t number, read_message& message) {
  insert_message(number, std::move(message.fields), message.body);
  const message_fields& stored = fetch_message(number)->fields;
  insert_sorted_all(number, strip_reply_prefix(stored.subject));
  // Of a message removed on request nothing but its fields is kept.
  if (is_removed(stored)) return;
  if (message.input_length != 0)
    note_message_input(number, message.input_start, message.input_length);
  if (settings.raw != 0)
    keep_raw_message(number, message.separator, message.raw_text, message.input_length != 0);
  if (!message.reply_msgid.empty() || !message.reply_subject.empty())
    keep_reply_values(number, message.reply_msgid, message.reply_subject);
}

read_outcome read_into_store(line_source& input, bool update, bool defer_bodies) {
  mailbox_reader reader(update, update ? store.last_message_number : 0, input, defer_bodies);
  read_all(input, reader);
  if (input.failed()) return {0, 0, true};
  reader.finish();
  return {reader.next_number(), reader.left_out(), false};
}

bool read_into_list(line_source& input, bool defer_bodies, std::vector<read_message>& collected,
                    body_arena& arena) {
  mailbox_reader reader(false, 0, input, defer_bodies, nullptr, &collected, &arena);
  read_all(input, reader);
  if (input.failed()) return false;
  return reader.finish();
}

bool read_body_again(line_source& input, body_builder& body) {
  mailbox_reader reader(false, 0, input, false, &body);
  read_all(input, reader);
  if (input.failed()) return false;
  reader.finish();
  return reader.captured_one();
}
