#include "mailbox/body_reread.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "mailbox/mailbox_file.h"
#include "mailbox/reader.h"
#include "mailbox/sent_text.h"
#include "settings/settings.h"

namespace {

// Bodies are read from the mailbox file a stretch at a time: the pages a
// thread renders are of messages that lie close together in the file, so
// one read serves the bodies of many.
constexpr std::size_t read_stretch = std::size_t{64} << 10;

// The stretch of the mailbox file a thread read last.
struct file_stretch {
  std::uint64_t mailbox = 0;  // mailboxes_kept() when it was read
  std::uint64_t start = 0;
  std::size_t size = 0;
  std::vector<char> bytes;
};

// Reads up to `size` bytes of `fd` from `start` on into `into`; gives the
// bytes read, fewer at the end of the file, or 0 on an error.
std::size_t read_at(int fd, std::uint64_t start, std::size_t size, char* into) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t part = ::pread(fd, into + got, size - got, static_cast<off_t>(start + got));
    if (part < 0 && errno == EINTR) continue;
    if (part <= 0) return part < 0 ? 0 : got;
    got += static_cast<std::size_t>(part);
  }
  return got;
}

// The bytes of `message` as the mailbox file holds them now, from the
// stretch this thread read last or from a new one that begins with them;
// empty when the file no longer holds them all.
std::string_view message_bytes(const message_entry& message) {
  thread_local file_stretch stretch;
  std::uint64_t start = message.input_start;
  std::uint64_t length = message.input_length;
  bool held = stretch.mailbox == mailboxes_kept() && start >= stretch.start &&
              start + length <= stretch.start + stretch.size;
  if (!held) {
    std::size_t size = std::max(static_cast<std::size_t>(length), read_stretch);
    if (stretch.bytes.size() < size) stretch.bytes.resize(size);
    stretch.mailbox = mailboxes_kept();
    stretch.start = start;
    stretch.size = read_at(mailbox_for_bodies(), start, size, stretch.bytes.data());
    if (stretch.size < length) return {};
  }
  return std::string_view(stretch.bytes.data() + (start - stretch.start),
                          static_cast<std::size_t>(length));
}

// The body a thread read last.
struct read_body {
  std::uint64_t mailbox = 0;  // mailboxes_kept() when it was read
  std::int32_t number = -1;
  body_builder lines;
  message_body body;
};

// The bytes of `message`, read again, or the end of the run.
std::string_view message_bytes_or_fail(const message_entry& message) {
  std::string_view bytes = message_bytes(message);
  if (bytes.empty())
    fatal_error(format_text("Couldn't read mail archive \"%s\".", settings.mbox.c_str()));
  return bytes;
}

}  // namespace

std::string sent_text_of(const message_entry& message, const raw_message& raw) {
  if (!raw.in_mailbox || message.input_length == 0) return std::string(raw.text);
  from_quoting quoting = settings.raw == 2 ? from_quoting::mboxrd : from_quoting::mboxo;
  return sent_text_from(message_bytes_or_fail(message), quoting, settings.hideaddresses != 0);
}

const message_body& body_of(const message_entry& message) {
  if (message.input_length == 0) return message.body;
  thread_local read_body last;
  if (last.number == message.number && last.mailbox == mailboxes_kept()) return last.body;
  last.number = -1;
  std::string_view bytes = message_bytes_or_fail(message);
  if (!read_message_body(bytes, message.input_start, last.lines))
    fatal_error(format_text("Couldn't read mail archive \"%s\".", settings.mbox.c_str()));
  last.body.text = last.lines.text;
  last.body.pieces = last.lines.pieces.data();
  last.body.count = static_cast<std::uint32_t>(last.lines.pieces.size());
  last.number = message.number;
  last.mailbox = mailboxes_kept();
  return last.body;
}
