#include "mailbox/reading_in_parts.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "mailbox/duplicates.h"
#include "mailbox/line_source.h"
#include "mailbox/part_starts.h"
#include "mailbox/progress_count.h"
#include "store/body.h"
#include "store/store.h"

namespace {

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
  bool read = false;          // reading it ended
  std::vector<bool> refused;  // per message, once numbered: left out
};

void read_part(int fd, bool defer, mailbox_part& part) {
  try {
    line_source input(fd, part.start, part.length, default_read_block);
    bool ends_in_message = read_into_list(input, defer, part.messages, part.arena);
    part.failed = input.failed();
    if (!part.failed) part.ends_in_message = ends_in_message;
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
  bool check_copies = duplicate_check_on();
  for (read_message& message : part.messages) {
    if (check_copies && !message.refused && leave_out_copy(message.fields.msgid, message.body_sum))
      message.refused = true;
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

}  // namespace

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
