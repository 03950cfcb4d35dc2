#include "input/mailbox_input.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "input/compressed_input.h"
#include "input/mail_folders.h"
#include "input/message_file.h"
#include "mime/utf8_text.h"
#include "settings/settings.h"

namespace {

// The pipe's buffer asked for: fewer switches between the two threads.
constexpr int pipe_buffer = 1 << 20;

std::string open_error(const std::string& path) {
  return format_text("Couldn't open mail archive \"%s\".", path.c_str());
}

std::string damaged_error(const std::string& path) {
  return format_text("Couldn't read mail archive \"%s\": its compressed data is damaged or cut short.",
                     path.c_str());
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

// The first bytes of `fd`, up to magic_length: read from the file's
// current place without moving it when it is a regular file, else read
// (and so taken from the input: they go first to whatever reads on).
// `consumed` tells which.
std::string head_of(int fd, bool& consumed) {
  std::string head(magic_length, '\0');
  struct stat status;
  consumed = ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode);
  off_t at = consumed ? -1 : ::lseek(fd, 0, SEEK_CUR);
  if (at < 0) consumed = true;
  std::size_t have = 0;
  while (have < head.size()) {
    ssize_t got = consumed ? ::read(fd, head.data() + have, head.size() - have)
                           : ::pread(fd, head.data() + have, head.size() - have, at + static_cast<off_t>(have));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  head.resize(have);
  return head;
}

// The bytes of one file or stream on their way into the pipe: with
// modern mail a byte-order mark at its start is left out, and the last
// byte is noted, so that the next file begins on a line of its own.
class stream_writer {
 public:
  stream_writer(int fd, bool skip_mark) : fd_(fd), skip_mark_(skip_mark) {}

  bool write(std::string_view bytes) {
    if (skip_mark_ && deciding_) {
      start_.append(bytes);
      if (start_.size() < byte_order_mark.size() && byte_order_mark.starts_with(start_)) return true;
      deciding_ = false;
      std::string_view start = start_;
      if (start.starts_with(byte_order_mark)) start.remove_prefix(byte_order_mark.size());
      return pass(start);
    }
    return pass(bytes);
  }
  // Ends the stream: what is held back to tell a mark goes out.
  bool end_stream() {
    if (!deciding_) return true;
    deciding_ = false;
    return pass(start_);
  }
  // Ends a file of a folder: end_stream(), and a line end when the file
  // did not end with one.
  bool end_file() {
    if (!end_stream()) return false;
    return last_ == '\n' || last_ == '\0' ? true : pass("\n");
  }
  // Makes ready for the next file.
  void next_file() {
    start_.clear();
    deciding_ = true;
  }

 private:
  bool pass(std::string_view bytes) {
    if (bytes.empty()) return true;
    last_ = bytes.back();
    return write_all(fd_, bytes);
  }

  int fd_;
  bool skip_mark_;
  bool deciding_ = true;
  std::string start_;
  char last_ = '\0';
};

// Decompresses (unless `kind` is none) or copies the input `fd` into
// `out`, `taken` first: its first bytes, when they were taken from it
// already. "" or the message naming `path`.
std::string pass_stream(int fd, compression kind, std::string taken, const std::string& path,
                        stream_writer& out) {
  byte_reader reader(fd, std::move(taken));
  byte_sink sink = [&out](std::string_view bytes) { return out.write(bytes); };
  if (kind == compression::none) return copy_bytes(reader, sink) ? "" : open_error(path);
  return decompress(kind, reader, sink) ? "" : damaged_error(path);
}

// The whole content of the file at `path`; nullopt when it cannot be read.
std::optional<std::string> file_text(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  byte_reader reader(fd, "");
  bool ok = copy_bytes(reader, [&text](std::string_view bytes) {
    text.append(bytes);
    return true;
  });
  ::close(fd);
  if (!ok) return std::nullopt;
  return text;
}

// Writes every file of `folder` into `out` as one mailbox.
std::string pass_folder(const folder_contents& folder, stream_writer& out) {
  bool mboxrd = settings.raw == 2;
  for (const folder_file& file : folder.files) {
    out.next_file();
    if (folder.kind == folder_kind::mailboxes) {
      int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return open_error(file.path);
      bool consumed = false;
      std::string head = head_of(fd, consumed);
      std::string failure =
          pass_stream(fd, compression_of(head), consumed ? head : std::string(), file.path, out);
      ::close(fd);
      if (!failure.empty()) return failure;
    } else {
      std::optional<std::string> text = file_text(file.path);
      if (!text) return open_error(file.path);
      std::string_view message = *text;
      if (settings.mime != 0 && message.starts_with(byte_order_mark))
        message.remove_prefix(byte_order_mark.size());
      if (!out.write(as_mailbox_message(message, file.time, mboxrd))) return open_error(file.path);
    }
    if (!out.end_file()) return open_error(file.path);
  }
  return "";
}

}  // namespace

template <typename Work>
void mailbox_input::fill_pipe(Work work) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    error_ = "Couldn't make a pipe.";
    return;
  }
  ::fcntl(ends[1], F_SETPIPE_SZ, pipe_buffer);  // a smaller buffer only costs time
  fd_ = ends[0];
  piped_ = true;
  std::shared_ptr<std::string> failure = late_error_;
  int write_end = ends[1];
  bool skip_mark = settings.mime != 0;
  filler_ = std::thread([work = std::move(work), failure, write_end, skip_mark] {
    // A reader that stops early closes its end: writing then fails with
    // EPIPE instead of killing the process.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    stream_writer out(write_end, skip_mark);
    *failure = work(out);
    ::close(write_end);
  });
}

mailbox_input::mailbox_input(const std::string& path, bool read_stdin) {
  int fd = STDIN_FILENO;
  from_stdin_ = path == "NONE" || read_stdin;
  if (!from_stdin_) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error_ = open_error(path);
      return;
    }
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
      ::close(fd);
      std::optional<folder_contents> folder = read_folder(path);
      if (!folder) {
        error_ = format_text(
            "Couldn't read mail archive \"%s\": a folder must be a Maildir (cur/ and new/), an MH "
            "folder (numbered files) or a folder of mailbox files.",
            path.c_str());
        return;
      }
      fill_pipe([folder = std::move(*folder)](stream_writer& out) { return pass_folder(folder, out); });
      return;
    }
  }
  bool consumed = false;
  std::string head = head_of(fd, consumed);
  compression kind = compression_of(head);
  if (kind == compression::none && !consumed) {
    fd_ = fd;  // read as it is
    return;
  }
  // Compressed, or standard input whose first bytes are taken: through the
  // pipe, the descriptor the thread's to close.
  fill_pipe([fd, kind, path, taken = consumed ? head : std::string(), from_stdin = from_stdin_](
                stream_writer& out) {
    std::string failure = pass_stream(fd, kind, taken, path, out);
    if (failure.empty() && !out.end_stream()) failure = open_error(path);
    if (!from_stdin) ::close(fd);
    return failure;
  });
}

mailbox_input::~mailbox_input() {
  // Closing the pipe's end first stops a thread still writing into it.
  if (fd_ >= 0 && fd_ != STDIN_FILENO) ::close(fd_);
  if (filler_.joinable()) filler_.join();
}

int mailbox_input::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

std::string mailbox_input::finish() {
  if (filler_.joinable()) filler_.join();
  return *late_error_;
}
