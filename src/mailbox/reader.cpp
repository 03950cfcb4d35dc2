#include "mailbox/reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "input/mailbox_input.h"
#include "mailbox/duplicates.h"
#include "mailbox/line_source.h"
#include "mailbox/mailbox_file.h"
#include "mailbox/message_reader.h"
#include "mailbox/reading_in_parts.h"
#include "settings/settings.h"
#include "store/body.h"
#include "store/store.h"

namespace {

// The size of the regular file `fd`; -1 for anything else (a pipe, a
// device), which cannot be read twice.
std::int64_t file_size(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<std::int64_t>(status.st_size);
}

// Reads the whole input with one reader, straight into the store.
read_outcome read_whole(int fd, bool update, bool defer) {
  line_source input(fd);
  return read_into_store(input, update, defer);
}

// What update runs read instead of their input, while it is set.
std::optional<std::string_view> update_input;

// Reads `bytes` as an update run's input.
read_outcome read_update_bytes(std::string_view bytes) {
  std::vector<char> buffer(default_read_block);
  line_source input(bytes.data(), 0, bytes.size(), buffer.size(), buffer.data());
  return read_into_store(input, true, false);
}

void show_copies_left_out() {
  if (settings.progress == 0 || settings.skipduplicates == 0) return;
  std::printf("Skipped %d duplicate articles.\n", copies_left_out());
  std::fflush(stdout);
}

}  // namespace

void read_updates_from(std::optional<std::string_view> bytes) { update_input = bytes; }

bool read_message_body(std::string_view bytes, std::uint64_t start, body_builder& body) {
  std::uint64_t length = bytes.size();
  constexpr std::uint64_t smallest_block = 4096;
  std::uint64_t block = std::clamp<std::uint64_t>(length + 1, smallest_block, default_read_block);
  // Each thread keeps its buffer from body to body, grown to the largest.
  thread_local std::vector<char> buffer;
  if (buffer.size() < block) buffer.resize(static_cast<std::size_t>(block));
  line_source input(bytes.data(), start, length, static_cast<std::size_t>(block), buffer.data());
  return read_body_again(input, body);
}

std::int32_t read_mailbox(const std::string& path, bool read_stdin, bool update,
                          std::uint64_t bodies_in_file_from, unsigned workers) {
  if (update && update_input) {
    read_outcome read = read_update_bytes(*update_input);
    build_threads(settings.reverse != 0, 1);
    return read.left_out;
  }
  mailbox_input input(path, read_stdin);
  if (!input.error().empty()) fatal_error(input.error());
  int fd = input.fd();
  bool from_stdin = input.from_stdin();
  // A big mailbox file is read again for each body when its page is
  // written, so its bodies are never in memory all at once. What comes
  // through a pipe (compressed, a folder) is read once, bodies kept.
  std::int64_t size = input.is_plain_file() ? file_size(fd) : -1;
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
  // A compressed input that breaks off, or a folder's file that cannot be
  // read, ends the run before anything is written.
  std::string broken = input.finish();
  if (!broken.empty()) fatal_error(broken);
  // An input that breaks off must not pass for a complete mailbox: the
  // archive would silently lose what was not read.
  if (read.failed) fatal_error(format_text("Couldn't read mail archive \"%s\".", path.c_str()));

  if (settings.progress != 0 && !update) {
    std::printf("\b\b\b\b%4d articles.\n", read.next_number);
    std::fflush(stdout);
  }
  if (!update) store.last_message_number = read.next_number - 1;
  show_copies_left_out();
  // Standard input stays open (mailbox_input never closes it): nothing else
  // reads it, and closing it would let the next file opened take its
  // descriptor.
  if (defer) keep_mailbox_for_bodies(input.release());
  // Threading walks only the date order: the subject and author orders are
  // sorted when the indexes are built.
  build_threads(settings.reverse != 0, update ? 1 : workers);
  return read.left_out;
}
