#include "mailbox/reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "mailbox/archive_consent.h"
#include "mailbox/mailbox_file.h"
#include "mailbox/part_starts.h"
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

// One message as read, before it is numbered into the store; a message
// left out as its sender asked is only `refused`.
struct read_message {
  bool refused = false;
  message_fields fields;
  message_body body;                // in the reader's arena, unless left in the file
  std::uint64_t input_start = 0;    // where it lies in the file when its body was left there
  std::uint64_t input_length = 0;
  std::string separator;            // with settings.raw: the message as sent
  std::string raw_text;
};

// Puts message `number` into the store, its orders and (with
// settings.raw) its text as sent.
void store_message(std::int32_t number, read_message& message) {
  insert_message(number, std::move(message.fields), message.body);
  if (message.input_length != 0)
    note_message_input(number, message.input_start, message.input_length);
  insert_sorted_all(number, strip_reply_prefix(fetch_message(number)->fields.subject));
  if (settings.raw != 0) keep_raw_message(number, message.separator, message.raw_text);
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
                 std::vector<read_message>* collected = nullptr, body_arena* arena = nullptr)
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
        number_(first_number) {
    previous_.reserve(max_line_piece);
    // A body read again grows in the room the last one read took.
    if (capture_ != nullptr) {
      std::swap(body_, *capture_);
      body_.clear();
    }
  }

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
  bool mime_;  // modern mail: the whole message is kept, its fields read at its end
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

// Prints the running count as a message completed at a separator line
// leaves it.
void show_count(std::int32_t count) {
  if (settings.progress == 0 || count % progress_step != 0) return;
  std::printf("\b\b\b\b%4d", count);
  // Every count is printed, but the terminal is brought up to date less
  // often: a system call per ten messages would cost more than reading them.
  if (count % progress_flush_step == 0) std::fflush(stdout);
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

// The size of the regular file `fd`; -1 for anything else (a pipe, a
// device), which cannot be read twice.
std::int64_t file_size(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<std::int64_t>(status.st_size);
}

// What reading the mailbox gave: the number after the last message, the
// messages left out, and whether reading failed.
struct read_outcome {
  std::int32_t next_number = 0;
  std::int32_t left_out = 0;
  bool failed = false;
};

// Reads the whole input with one reader, straight into the store.
read_outcome read_whole(int fd, bool update, bool defer) {
  line_source input(fd);
  mailbox_reader reader(update, update ? store.last_message_number : 0, input, defer);
  read_all(input, reader);
  if (input.failed()) return {0, 0, true};
  reader.finish();
  return {reader.next_number(), reader.left_out(), false};
}

// Parts a file is cut into per thread reading it: more parts than threads,
// so that the parts read first are numbered into the store while the
// threads read the later ones, and only the last part's numbering is left
// when the reading ends.
constexpr unsigned parts_per_worker = 4;

// One part of a mailbox file and the messages its reader found there.
struct mailbox_part {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
  std::vector<read_message> messages;
  body_arena arena;
  bool failed = false;
  bool ends_in_message = false;  // the end of the part completed a message
  std::exception_ptr failure;
  bool read = false;             // reading it ended
  std::vector<bool> refused;     // per message, once numbered: left out
};

void read_part(int fd, bool defer, mailbox_part& part) {
  try {
    line_source input(fd, part.start, part.length, default_read_block);
    mailbox_reader reader(false, 0, input, defer, nullptr, &part.messages, &part.arena);
    read_all(input, reader);
    part.failed = input.failed();
    if (!part.failed) part.ends_in_message = reader.finish();
  } catch (...) {
    part.failure = std::current_exception();
  }
}

// A mailbox file read in parts by several threads at once, each part
// numbered into the store as soon as it and every part before it are read.
// The result is what one reader over the whole file gives.
class parts_reading {
 public:
  parts_reading(int fd, bool defer, std::vector<mailbox_part>& parts)
      : fd_(fd), defer_(defer), parts_(parts) {}

  // What each thread does: reads the next part not taken, numbers what is
  // ready, until no part is left.
  void work();
  // Once every thread is done: numbers what is left, and prints the
  // running count.
  read_outcome finish();

 private:
  // Whether part `p` is read and may be numbered: a part that failed stops
  // the numbering there.
  bool ready(std::size_t p);
  // Numbers the ready parts in order, unless another thread does.
  void number_ready();
  // Numbers the messages of part `p` into the store.
  void number_part(mailbox_part& part);
  // The running count, printed as one reader over the whole file would
  // have: after every message completed at a separator line, which is every
  // message but one completed by the end of the file.
  void show_counts() const;

  int fd_;
  bool defer_;
  std::vector<mailbox_part>& parts_;
  std::atomic<std::size_t> next_part_{0};
  std::mutex state_;      // guards each part's `read`
  std::mutex numbering_;  // held by the thread numbering parts
  std::size_t numbered_ = 0;
  std::exception_ptr numbering_failure_;
  read_outcome outcome_;
};

void parts_reading::work() {
  for (std::size_t p; (p = next_part_++) < parts_.size();) {
    read_part(fd_, defer_, parts_[p]);
    {
      std::lock_guard<std::mutex> lock(state_);
      parts_[p].read = true;
    }
    number_ready();
  }
}

bool parts_reading::ready(std::size_t p) {
  if (p >= parts_.size() || numbering_failure_) return false;
  std::lock_guard<std::mutex> lock(state_);
  const mailbox_part& part = parts_[p];
  return part.read && !part.failed && !part.failure;
}

void parts_reading::number_ready() {
  while (true) {
    std::unique_lock<std::mutex> numbering(numbering_, std::try_to_lock);
    if (!numbering.owns_lock()) return;
    try {
      for (; ready(numbered_); ++numbered_) number_part(parts_[numbered_]);
    } catch (...) {
      numbering_failure_ = std::current_exception();
    }
    // A part finished while this thread held the lock was left to it: the
    // thread that read that part found the lock taken.
    bool more = ready(numbered_);
    numbering.unlock();
    if (!more) return;
  }
}

void parts_reading::number_part(mailbox_part& part) {
  take_blocks(store.bodies, part.arena);
  part.refused.reserve(part.messages.size());
  for (read_message& message : part.messages) {
    part.refused.push_back(message.refused);
    if (message.refused) {
      ++outcome_.left_out;
    } else {
      store_message(outcome_.next_number, message);
      ++outcome_.next_number;
    }
  }
  std::vector<read_message>().swap(part.messages);
}

read_outcome parts_reading::finish() {
  for (const mailbox_part& part : parts_) {
    if (part.failure) std::rethrow_exception(part.failure);
    if (part.failed) return {0, 0, true};
  }
  number_ready();
  if (numbering_failure_) std::rethrow_exception(numbering_failure_);
  show_counts();
  return outcome_;
}

void parts_reading::show_counts() const {
  std::int32_t count = 0;
  for (std::size_t p = 0; p < parts_.size(); ++p) {
    const std::vector<bool>& refused = parts_[p].refused;
    for (std::size_t m = 0; m < refused.size(); ++m) {
      if (!refused[m]) ++count;
      bool at_end = p + 1 == parts_.size() && m + 1 == refused.size() && parts_[p].ends_in_message;
      if (!at_end) show_count(count);
    }
  }
}

// Reads the `size` bytes of the file `fd` in parts on up to `workers`
// threads; gives what one reader over the whole file gives.
read_outcome read_in_parts(int fd, std::uint64_t size, unsigned workers, bool defer) {
  std::vector<std::uint64_t> starts = part_starts(fd, size, workers * parts_per_worker);
  std::vector<mailbox_part> parts(starts.size());
  for (std::size_t p = 0; p < starts.size(); ++p) {
    parts[p].start = starts[p];
    parts[p].length = (p + 1 < starts.size() ? starts[p + 1] : size) - starts[p];
  }
  parts_reading reading(fd, defer, parts);
  std::vector<std::thread> helpers;
  for (std::size_t k = 1; k < workers && k < parts.size(); ++k)
    helpers.emplace_back([&reading] { reading.work(); });
  reading.work();
  for (std::thread& helper : helpers) helper.join();
  return reading.finish();
}

}  // namespace

bool read_message_body(std::string_view bytes, std::uint64_t start, body_builder& body) {
  std::uint64_t length = bytes.size();
  constexpr std::uint64_t smallest_block = 4096;
  std::uint64_t block = std::clamp<std::uint64_t>(length + 1, smallest_block, default_read_block);
  // Each thread keeps its buffer from body to body, grown to the largest.
  thread_local std::vector<char> buffer;
  if (buffer.size() < block) buffer.resize(static_cast<std::size_t>(block));
  line_source input(bytes.data(), start, length, static_cast<std::size_t>(block), buffer.data());
  mailbox_reader reader(false, 0, input, false, &body);
  read_all(input, reader);
  if (input.failed()) return false;
  reader.finish();
  return reader.captured_one();
}

std::int32_t read_mailbox(const std::string& path, bool read_stdin, bool update,
                          std::uint64_t bodies_in_file_from, unsigned workers) {
  int fd = open_mailbox_input(path, read_stdin);
  if (fd < 0) fatal_error(format_text("Couldn't open mail archive \"%s\".", path.c_str()));
  bool from_stdin = fd == STDIN_FILENO;
  // A big mailbox file is read again for each body when its page is
  // written, so its bodies are never in memory all at once.
  std::int64_t size = from_stdin ? -1 : file_size(fd);
  bool defer = !update && size >= 0 && static_cast<std::uint64_t>(size) >= bodies_in_file_from;
  if (settings.progress != 0) {
    if (update)
      std::printf("Reading new header...\n");
    else if (from_stdin)
      std::printf("Loading mailbox...    ");
    else
      std::printf("Loading mailbox \"%s\"...    ", path.c_str());
    std::fflush(stdout);
  }

  // A file of a normal run is read in parts side by side.
  read_outcome read;
  if (!update && size >= 0 && workers > 1)
    read = read_in_parts(fd, static_cast<std::uint64_t>(size), workers, defer);
  else
    read = read_whole(fd, update, defer);
  // An input that breaks off must not pass for a complete mailbox: the
  // archive would silently lose what was not read.
  if (read.failed) fatal_error(format_text("Couldn't read mail archive \"%s\".", path.c_str()));

  if (settings.progress != 0 && !update) {
    std::printf("\b\b\b\b%4d articles.\n", read.next_number);
    std::fflush(stdout);
  }
  if (!update) store.last_message_number = read.next_number - 1;
  // Standard input stays open: nothing else reads it, and closing it would
  // let the next file opened take its descriptor.
  if (defer)
    keep_mailbox_for_bodies(fd);
  else if (!from_stdin)
    ::close(fd);
  // Threading walks only the date order: the subject and author orders are
  // sorted when the indexes are built.
  build_threads(settings.reverse != 0, update ? 1 : workers);
  return read.left_out;
}
