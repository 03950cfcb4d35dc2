// Leaving out copies: a message whose Message-ID and body are those of a
// message archived already, or of one read before it in the same input
// (settings.skipduplicates).
//
// Rules:
//  - A run sets the check up once (begin_duplicate_check) before it reads
//    mail; the reader then asks leave_out_copy for each message it would
//    number, in input order, from one thread at a time.
//  - A message without a Message-ID is never a copy; one with a known id
//    but another body is not either.
//  - Every message that is not left out and has an id is noted, so that
//    the archive's record of its messages can take it (publish_duplicate_record).
#ifndef CORVANE_MAILBOX_DUPLICATES_H
#define CORVANE_MAILBOX_DUPLICATES_H

#include <cstdint>
#include <string>
#include <string_view>

// The checksum of a body as its lines come: the bytes after the header
// block, line ends as LF (the reader gives them so), blank lines at its
// end left out so that a message cut from a mailbox (with the empty line
// before the next separator) and the same message delivered alone agree.
class body_checksum {
 public:
  // Takes a piece of a line; `starts_line` when it begins one.
  void add(std::string_view piece, bool starts_line);
  std::uint64_t value() const { return sum_; }
  void reset();

 private:
  std::uint64_t sum_ = seed;
  std::uint64_t pending_blank_lines_ = 0;
  static constexpr std::uint64_t seed = 0x9e3779b97f4a7c15ULL;
};

// Sets up the check of a run on the archive in `dir` (its record read
// only where a message's id leads, once the first message is asked
// about): with `skip`, copies are left out; without, messages are only
// noted, for an archive whose record exists. With `archived` false the
// archive's record is not read (a normal run numbers its input from the
// start), only the input itself counts.
void begin_duplicate_check(const std::string& dir, bool skip, bool archived);

// Ends the check without writing anything.
void end_duplicate_check();

// Whether the reader is to take the body checksums of messages: a check
// goes on and is not held.
bool duplicate_check_on();

// Whether a check was begun and not ended, held or not.
bool duplicate_check_begun();

// While `held`, readers take no checksums and ask nothing (a batch asks
// for its messages itself, before it adds them one by one); what was
// noted stays.
void hold_duplicate_check(bool held);

// Whether the message with `msgid` and `body` is a copy to leave out;
// when it is not, it is noted.
bool leave_out_copy(std::string_view msgid, std::uint64_t body);

// The messages left out as copies since the check began.
std::int32_t copies_left_out();

// Writes the record of the messages of `dir` while a check goes on: with
// `keep_found`, the messages recorded before and those noted, and only
// when a message was noted; without, those noted alone.
void publish_duplicate_record(const std::string& dir, bool keep_found);

#endif
