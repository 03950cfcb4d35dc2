#include "mailbox/message_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "mailbox/archive_consent.h"
#include "mailbox/extract.h"
#include "mailbox/mime_fields.h"
#include "mime/utf8_text.h"
#include "page_format/address_hiding.h"
#include "settings/settings.h"

namespace {

// The running count is rewritten every this many messages.
constexpr std::int32_t progress_step = 10;
// Standard output is flushed every this many messages.
constexpr std::int32_t progress_flush_step = 1000;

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

// The fields of a message before any of its lines is read: a message
// without a "From:" line has no sender.
message_fields fresh_fields() {
  message_fields fields;
  fields.name = "(no name)";
  fields.email = "(no email)";
  return fields;
}

// `value` with its addresses hidden, cut again at `bound` where hiding made
// it longer (in modern mail never inside a UTF-8 sequence), so that an
// update run reads back from the page exactly what this run keeps.
void hide_in_field(std::string& value, std::size_t bound, bool utf8) {
  if (!holds_address(value)) return;
  value = hide_addresses(value);
  if (value.size() > bound) value.resize(utf8 ? cut_utf8(value, bound).size() : bound);
}

// The fields that pages, indexes, the feed and the search index show, with
// their addresses hidden. Ids and the reply reference keep their form:
// threading matches them.
void hide_addresses_in(message_fields& fields, bool utf8) {
  hide_in_field(fields.fromdate, max_fromdate, utf8);
  hide_in_field(fields.date, max_date, utf8);
  hide_in_field(fields.name, max_name, utf8);
  hide_in_field(fields.email, max_email, utf8);
  hide_in_field(fields.subject, max_subject, utf8);
}

}  // namespace

void store_message(std::int32_t number, read_message& message) {
  insert_message(number, std::move(message.fields), message.body);
  if (message.input_length != 0)
    note_message_input(number, message.input_start, message.input_length);
  insert_sorted_all(number, strip_reply_prefix(fetch_message(number)->fields.subject));
  if (settings.raw != 0) keep_raw_message(number, message.separator, message.raw_text);
}

void show_count(std::int32_t count) {
  if (settings.progress == 0 || count % progress_step != 0) return;
  std::printf("\b\b\b\b%4d", count);
  // Every count is printed, but the terminal is brought up to date less
  // often: a system call per ten messages would cost more than reading them.
  if (count % progress_flush_step == 0) std::fflush(stdout);
}

mailbox_reader::mailbox_reader(bool update, std::int32_t first_number, const line_source& input,
                               bool defer_bodies, body_builder* capture,
                               std::vector<read_message>* collected, body_arena* arena)
    : update_(update),
      mime_(settings.mime != 0),
      noarchive_(settings.noarchive != 0 && capture == nullptr),
      hide_addresses_(settings.hideaddresses != 0),
      raw_(settings.raw != 0 && capture == nullptr),
      defer_bodies_(defer_bodies),
      capture_(capture),
      collected_(collected),
      arena_(arena != nullptr ? arena : &store.bodies),
      quoting_(settings.raw == 2 ? from_quoting::mboxrd : from_quoting::mboxo),
      input_(input),
      number_(first_number),
      fields_(fresh_fields()) {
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
  if (raw_) keep_input_bytes(piece);
  took_separator_ = false;
  input_end_ = piece.offset + piece.text.size() + (piece.dropped_cr ? 1 : 0);
}

void mailbox_reader::passed_over(const line_piece& last) {
  previous_.assign(last.text);
  took_separator_ = false;
  input_end_ = last.offset + last.text.size() + (last.dropped_cr ? 1 : 0);
}

// Reads the whole of `input` with `reader`.
void read_all(line_source& input, mailbox_reader& reader) {
  line_piece piece;
  while (input.next(piece)) {
    reader.read_piece(piece);
    if (reader.passes_over_lines() && input.skip_lines(piece)) reader.passed_over(piece);
  }
}

// Every byte of the input from a message's separator line to the next one
// belongs to it: the lines the page leaves out too.
void mailbox_reader::keep_input_bytes(const line_piece& piece) {
  if (took_separator_) {
    separator_.clear();
    input_.append_input_bytes(piece, separator_);
    in_separator_ = true;
    return;
  }
  if (in_separator_ && !piece.starts_line) {
    input_.append_input_bytes(piece, separator_);
    return;
  }
  in_separator_ = false;
  std::size_t start = raw_text_.size();
  input_.append_input_bytes(piece, raw_text_);
  if (piece.starts_line)
    raw_text_.erase(start, quoting_length(std::string_view(raw_text_).substr(start), quoting_));
}

previous_rule mailbox_reader::read_header_line(const line_piece& piece) {
  // Only the first piece of a line can be a header or end the header block:
  // the rest of an over-long line is dropped like any other unknown line.
  if (mime_) return read_raw_header_line(piece);
  if (!piece.starts_line) return previous_rule::becomes_previous;
  std::string_view line = piece.text;
  if (begins(line, "Received:") || begins(line, "Return-Path:") || begins(line, "Cc:") ||
      begins(line, "X-") || begins(line, "Flags:"))
    return previous_rule::unchanged;
  bool fields = reads_fields();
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
  if (!piece.starts_line || !begins(line, separator_start)) {
    if (!defer_bodies_) keep(piece);
    return previous_rule::becomes_previous;
  }
  // In update mode the input is one message: separator lines in it go.
  if (update_) return previous_rule::unchanged;
  // A forwarded message's own separator line does not split the message.
  if (contains(previous_, forwarded_marker)) return previous_rule::emptied;
  complete_message();
  message_start_ = piece.offset;
  // Readers of a part leave the count to the merge.
  if (capture_ == nullptr && collected_ == nullptr) show_count(number_);
  if (reads_fields()) fields_.fromdate = extract_from_line_date(line);
  took_separator_ = true;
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
  if (hide_addresses_) hide_addresses_in(fields_, mime_);
  if (fields_.inreplyto.empty()) reply_reference_from_subject(fields_.inreplyto, fields_.subject);
  while (body_.blank_trailing_line()) {
  }
  // Every message starts from fresh fields: the sender, id and separator
  // date of one message never pass to the next.
  read_message message;
  message.fields = std::move(fields_);
  fields_ = fresh_fields();
  if (defer_bodies_) {
    message.input_start = message_start_;
    message.input_length = input_end_ - message_start_;
  } else {
    message.body = keep_body(*arena_, body_);
  }
  if (raw_) keep_raw_message_text(message);
  hand_over(message);
  reset_message();
  ++number_;
}

void mailbox_reader::hand_over(read_message& message) {
  if (collected_ != nullptr)
    collected_->push_back(std::move(message));
  else
    store_message(number_, message);
}

// Hidden like the pages: every address of the separator line, the header
// block and the body (ids too, which the text shows like addresses).
void mailbox_reader::keep_raw_message_text(read_message& message) {
  std::string_view separator = separator_.empty() ? stand_in_separator : separator_;
  message.separator = hide_addresses_ ? hide_addresses(separator) : std::string(separator);
  message.raw_text = hide_addresses_ ? hide_addresses(raw_text_) : std::move(raw_text_);
}

// Makes ready for the next message's header block.
void mailbox_reader::reset_message() {
  in_header_ = true;
  continuation_allowed_ = false;
  subject_seen_ = false;
  date_seen_ = false;
  refused_ = false;
  body_.clear();
  raw_text_.clear();
  separator_.clear();
}

bool mailbox_reader::finish() {
  if (in_header_) return false;
  complete_message();
  return true;
}
