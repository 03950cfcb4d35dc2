/*
 * Holds the run's one duplicate check in `check`, shared by the free functions, which do nothing
 * or answer false or 0 while none is begun. A message is reduced to checksums of its id and body;
 * the pair is looked up in the record when copies are to be skipped, and added unless the message
 * is left out, so later messages are compared with earlier ones too.
 */
#include "mailbox/duplicates.h"

#include <memory>
#include <optional>

#include "archive_dir/file_checksum.h"
#include "archive_dir/message_sums.h"

namespace {

// The check of the run, while one goes on.
struct duplicate_check {
  std::string dir;
  bool skip = false;
  bool archived = false;
  bool held = false;
  std::unique_ptr<message_sums> record;  // opened on the first question
  std::int32_t left_out = 0;

  message_sums& sums() {
    if (!record) record = archived ? std::make_unique<message_sums>(dir) : std::make_unique<message_sums>();
    return *record;
  }
};

std::optional<duplicate_check> check;

}  // namespace

void body_checksum::add(std::string_view piece, bool starts_line) {
  if (starts_line && piece == "\n") {
    ++pending_blank_lines_;
    return;
  }
  // Blank lines count only once something follows: "a\n\n" sums like "a\n", while in "a\n\nb\n"
  // the pending line is mixed in before "b\n".
  for (; pending_blank_lines_ > 0; --pending_blank_lines_) sum_ = mix_bytes(sum_, "\n");
  sum_ = mix_bytes(sum_, piece);
}

void body_checksum::reset() {
  sum_ = seed;
  pending_blank_lines_ = 0;
}

void begin_duplicate_check(const std::string& dir, bool skip, bool archived) {
  check.emplace();
  check->dir = dir;
  check->skip = skip;
  check->archived = archived;
}

void end_duplicate_check() { check.reset(); }

bool duplicate_check_on() { return check.has_value() && !check->held; }

bool duplicate_check_begun() { return check.has_value(); }

void hold_duplicate_check(bool held) {
  if (check) check->held = held;
}

bool leave_out_copy(std::string_view msgid, std::uint64_t body) {
  // `held` is not tested, so a batch can ask here while the readers are held off.
  if (!check || msgid.empty()) return false;
  message_sum sum{message_id_checksum(msgid), body};
  message_sums& sums = check->sums();
  if (check->skip && sums.holds(sum)) {
    ++check->left_out;
    return true;
  }
  sums.add(sum);
  return false;
}

std::int32_t copies_left_out() { return check ? check->left_out : 0; }

void publish_duplicate_record(const std::string& dir, bool keep_found) {
  if (!check) return;
  message_sums& sums = check->sums();
  // Without `keep_found` the record is written even when nothing was noted.
  if (sums.added_any() || !keep_found) sums.publish(dir, keep_found);
}
