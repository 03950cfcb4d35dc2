#include "mailbox/reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "mailbox/archive_consent.h"
#include "mailbox/mailbox_file.h"
#include "mailbox/extract.h"
#include "mailbox/from_quoting.h"
#include "mailbox/line_source.h"
#include "mailbox/mime_fields.h"
#include "mime/utf8_text.h"
#include "page_format/address_hiding.h"
#include "settings/settings.h"
#include "store/body.h"
#include "store/store.h"

namespace {

// The running count is rewritten every this many messages.
constexpr std::int32_t progress_step = 10;
// Standard output is flushed every this many messages.
constexpr std::int32_t progress_flush_step = 1000;

constexpr std::string_view forwarded_marker = "Forwarded message:";

bool begins(std::string_view line, std::string_view prefix) { return line.starts_with(prefix); }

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
  mailbox_reader(bool update, std::int32_t first_number, const line_source& input,
                 bool defer_bodies = false, body_builder* capture = nullptr)
      : update_(update),
        mime_(settings.mime != 0),
        noarchive_(settings.noarchive != 0 && capture == nullptr),
        hide_addresses_(settings.hideaddresses != 0),
        raw_(settings.raw != 0 && capture == nullptr),
        defer_bodies_(defer_bodies),
        capture_(capture),
        quoting_(settings.raw == 2 ? from_quoting::mboxrd : from_quoting::mboxo),
        input_(input),
        number_(first_number) {
    previous_.reserve(max_line_piece);
  }

  void read_piece(const line_piece& piece);
  // Completes the last message, if its header block was ended.
  void finish();
  std::int32_t next_number() const { return number_; }
  std::int32_t left_out() const { return left_out_; }
  bool captured() const { return captured_; }

 private:
  previous_rule read_header_line(const line_piece& piece);
  previous_rule read_raw_header_line(const line_piece& piece);
  previous_rule read_body_line(const line_piece& piece);
  void keep(const line_piece& piece) { body_.append_body_line(piece.text, piece.starts_line); }
  // A separator line where the message being read has nothing yet starts
  // it (the first line of the input, of an update run's message).
  void note_leading_separator() {
    if (raw_text_.empty() && separator_.empty()) took_separator_ = true;
  }
  void keep_input_bytes(const line_piece& piece);
  void complete_message();
  void keep_raw_message_text();
  void reset_message();

  bool update_;
  bool mime_;  // modern mail: the whole message is kept, its fields read at its end
  bool noarchive_;       // messages that refuse archiving are left out
  bool hide_addresses_;  // shown fields get their addresses hidden
  bool raw_;             // every message is also kept as sent
  bool defer_bodies_;    // bodies are read again when wanted
  body_builder* capture_;
  bool captured_ = false;
  std::uint64_t message_start_ = 0;  // where the message being read begins in the input
  std::uint64_t input_end_ = 0;      // where the last piece read ends
  from_quoting quoting_;
  const line_source& input_;
  std::int32_t number_;
  std::int32_t left_out_ = 0;  // messages left out as their senders asked
  bool refused_ = false;       // the message being read refuses archiving
  std::string previous_;
  message_fields fields_ = fresh_fields();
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

void mailbox_reader::read_piece(const line_piece& piece) {
  if (noarchive_ && in_header_ && piece.starts_line && refuses_archiving(piece.text))
    refused_ = true;
  previous_rule rule = in_header_ ? read_header_line(piece) : read_body_line(piece);
  if (rule == previous_rule::becomes_previous)
    previous_.assign(piece.text);
  else if (rule == previous_rule::emptied)
    previous_.clear();
  if (raw_) keep_input_bytes(piece);
  took_separator_ = false;
  input_end_ = piece.offset + piece.text.size() + (piece.dropped_cr ? 1 : 0);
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
  if (begins(line, separator_start)) {
    fields_.fromdate = extract_from_line_date(line);
    note_leading_separator();
    return previous_rule::becomes_previous;
  }
  if (begins(line, "Date:")) {
    fields_.date = extract_date(line);
    date_seen_ = true;
  } else if (begins(line, "From:")) {
    extract_sender(line, fields_.name, fields_.email);
  } else if (begins(line, "Message-Id:")) {
    fields_.msgid = extract_message_id(line);
  } else if (begins(line, "Subject:")) {
    fields_.subject = extract_subject(line);
    subject_seen_ = true;
  } else if (begins(line, "In-Reply-To:")) {
    fields_.inreplyto = extract_reply_reference(line);
    continuation_allowed_ = true;
  } else if ((begins(line, "    ") || begins(line, "\t")) && contains(line, "<") &&
             contains(line, ">") && contains(line, "@") && continuation_allowed_) {
    fields_.inreplyto = extract_reply_reference(line);
    continuation_allowed_ = false;
  } else if (begins(line, "To:")) {
    // kept as it is
  } else if (begins(line, "\n")) {
    in_header_ = false;
  } else {
    return previous_rule::becomes_previous;  // dropped
  }
  keep(piece);
  return previous_rule::becomes_previous;
}

// Modern mail keeps every header line, so that the page writer can read the
// message whole; the fields are taken from the block when the message ends.
previous_rule mailbox_reader::read_raw_header_line(const line_piece& piece) {
  std::string_view line = piece.text;
  if (piece.starts_line && begins(line, "From ")) {
    fields_.fromdate = extract_from_line_date(line);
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
  if (settings.progress != 0 && capture_ == nullptr && number_ % progress_step == 0) {
    std::printf("\b\b\b\b%4d", number_);
    // Every count is printed, but the terminal is brought up to date less
    // often: a system call per ten messages would cost more than reading them.
    if (number_ % progress_flush_step == 0) std::fflush(stdout);
  }
  fields_.fromdate = extract_from_line_date(line);
  took_separator_ = true;
  return previous_rule::becomes_previous;
}

void mailbox_reader::complete_message() {
  if (capture_ != nullptr) {
    while (body_.blank_trailing_line()) {
    }
    std::swap(*capture_, body_);
    captured_ = true;
    reset_message();
    return;
  }
  if (refused_) {
    // Left out whole: no number, no page, nothing in the store to link to.
    ++left_out_;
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
  message_fields fields = std::move(fields_);
  fields_ = fresh_fields();
  if (defer_bodies_) {
    insert_message(number_, std::move(fields), message_body{});
    note_message_input(number_, message_start_, input_end_ - message_start_);
  } else {
    insert_message(number_, std::move(fields), keep_body(store.bodies, body_));
  }
  insert_sorted_all(number_, strip_reply_prefix(fetch_message(number_)->fields.subject));
  if (raw_) keep_raw_message_text();
  reset_message();
  ++number_;
}

// Hidden like the pages: every address of the separator line, the header
// block and the body (ids too, which the text shows like addresses).
void mailbox_reader::keep_raw_message_text() {
  std::string_view separator = separator_.empty() ? stand_in_separator : separator_;
  if (hide_addresses_)
    keep_raw_message(number_, hide_addresses(separator), hide_addresses(raw_text_));
  else
    keep_raw_message(number_, separator, raw_text_);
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

void mailbox_reader::finish() {
  if (!in_header_) complete_message();
}

// The size of the regular file `fd`; -1 for anything else (a pipe, a
// device), which cannot be read twice.
std::int64_t file_size(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<std::int64_t>(status.st_size);
}

}  // namespace

bool read_message_body(int fd, std::uint64_t start, std::uint64_t length, body_builder& body) {
  constexpr std::uint64_t smallest_block = 4096;
  std::uint64_t block = std::clamp<std::uint64_t>(length + 1, smallest_block, default_read_block);
  line_source input(fd, start, length, static_cast<std::size_t>(block));
  mailbox_reader reader(false, 0, input, false, &body);
  line_piece piece;
  while (input.next(piece)) reader.read_piece(piece);
  if (input.failed()) return false;
  reader.finish();
  return reader.captured();
}

std::int32_t read_mailbox(const std::string& path, bool read_stdin, bool update,
                          std::uint64_t bodies_in_file_from) {
  int fd = open_mailbox_input(path, read_stdin);
  if (fd < 0) fatal_error(format_text("Couldn't open mail archive \"%s\".", path.c_str()));
  bool from_stdin = fd == STDIN_FILENO;

  line_source input(fd);
  // A big mailbox file is read again for each body when its page is
  // written, so its bodies are never in memory all at once.
  std::int64_t size = from_stdin ? -1 : file_size(fd);
  bool defer = !update && size >= 0 && static_cast<std::uint64_t>(size) >= bodies_in_file_from;
  mailbox_reader reader(update, update ? store.last_message_number : 0, input, defer);
  if (settings.progress != 0) {
    if (update)
      std::printf("Reading new header...\n");
    else if (from_stdin)
      std::printf("Loading mailbox...    ");
    else
      std::printf("Loading mailbox \"%s\"...    ", path.c_str());
    std::fflush(stdout);
  }

  line_piece piece;
  while (input.next(piece)) reader.read_piece(piece);
  // An input that breaks off must not pass for a complete mailbox: the
  // archive would silently lose what was not read.
  if (input.failed()) fatal_error(format_text("Couldn't read mail archive \"%s\".", path.c_str()));
  reader.finish();

  if (settings.progress != 0 && !update) {
    std::printf("\b\b\b\b%4d articles.\n", reader.next_number());
    std::fflush(stdout);
  }
  if (!update) store.last_message_number = reader.next_number() - 1;
  // Standard input stays open: nothing else reads it, and closing it would
  // let the next file opened take its descriptor.
  if (defer)
    keep_mailbox_for_bodies(fd);
  else if (!from_stdin)
    ::close(fd);
  build_threads(settings.reverse != 0);
  return reader.left_out();
}
