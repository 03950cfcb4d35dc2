/*
 * Reads a whole mailbox into one string, has the normal message reader split it in memory, and
 * turns what it finds into views of that string with each message's id and body checksum. Input
 * that cannot be opened or read ends the run before a batch is returned.
 */
#include "mailbox/batch_input.h"

#include <unistd.h>

#include <cerrno>

#include "input/mailbox_input.h"
#include "mailbox/line_source.h"
#include "mailbox/message_reader.h"
#include "settings/settings.h"
#include "store/body.h"

namespace {

constexpr std::size_t read_chunk = std::size_t{1} << 20;

// The whole of `fd`; false when reading failed.
bool read_all_of(int fd, std::string& text) {
  for (;;) {
    std::size_t size = text.size();
    text.resize(size + read_chunk);
    ssize_t got = ::read(fd, text.data() + size, read_chunk);
    // Only the bytes read stay: a short read of 100 bytes leaves size + 100, an error leaves size,
    // so a read broken off by EINTR is simply tried again.
    text.resize(size + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got < 0 && errno != EINTR) return false;
    if (got == 0) return true;
  }
}

}  // namespace

batch_input read_batch_input(const std::string& path, bool read_stdin) {
  batch_input batch;
  {
    mailbox_input input(path, read_stdin);
    if (!input.error().empty()) fatal_error(input.error());
    bool whole = read_all_of(input.fd(), batch.text);
    // Asked before `whole` is tested, so that its own message wins over the general one.
    std::string broken = input.finish();
    if (!broken.empty()) fatal_error(broken);
    if (!whole) fatal_error(format_text("Couldn't read mail archive \"%s\".", path.c_str()));
  }
  std::vector<char> buffer(default_read_block);
  line_source lines(batch.text.data(), 0, batch.text.size(), buffer.size(), buffer.data());
  std::vector<read_message> read;
  body_arena arena;
  // Bodies stay in the text: only where each message lies is wanted.
  if (!read_into_list(lines, true, read, arena) && lines.failed())
    fatal_error(format_text("Couldn't read mail archive \"%s\".", path.c_str()));
  for (read_message& message : read) {
    if (message.refused) {
      ++batch.refused;
      continue;
    }
    batch.messages.push_back(
        {std::string_view(batch.text).substr(message.input_start, message.input_length),
         std::move(message.fields.msgid), message.body_sum});
  }
  return batch;
}
