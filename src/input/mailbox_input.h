// The mailbox a run reads, whatever form it comes in.
//
// A plain mailbox file, or standard input that is a plain file, is given
// to the reader as it is, so that a big file can be read in parts and its
// bodies read again from it. Anything else reaches the reader as one
// mailbox text through a pipe that a thread of its own fills as the
// reader reads:
// - a file or standard input compressed with gzip, bzip2, xz or zstd
//   (compressed_input), decompressed;
// - a Maildir or an MH folder (mail_folders), each message file as a
//   mailbox holds it (as_mailbox_message, quoted as `raw` 2 unquotes
//   when it is 2, else as `raw` 1 does);
// - a folder of mailbox files, each decompressed when compressed, one
//   after another, a line end put between two where the first lacks one;
// - standard input that is a pipe, as it comes.
// With settings.mime on, a UTF-8 byte-order mark at the start of each file
// or stream is left out, as the reader leaves out the one at the start of
// a plain file.
#ifndef CORVANE_INPUT_MAILBOX_INPUT_H
#define CORVANE_INPUT_MAILBOX_INPUT_H

#include <memory>
#include <string>
#include <thread>

class mailbox_input {
 public:
  // Opens standard input when `path` is "NONE" or `read_stdin` is on, else
  // the file or folder at `path`. Failing, fd() is -1 and error() says why:
  // "Couldn't open mail archive \"PATH\"." for what cannot be opened, or a
  // folder's message for a folder that is none of the kinds read.
  mailbox_input(const std::string& path, bool read_stdin);
  // Closes what is still open (standard input never) and waits for the
  // thread that fills the pipe, which stops at the closed pipe.
  ~mailbox_input();
  mailbox_input(const mailbox_input&) = delete;
  mailbox_input& operator=(const mailbox_input&) = delete;

  // The descriptor to read the mailbox from: standard input, the plain
  // file, or the pipe's end.
  int fd() const { return fd_; }
  const std::string& error() const { return error_; }
  // Whether fd() is the file itself, which can be read twice.
  bool is_plain_file() const { return fd_ >= 0 && !piped_ && !from_stdin_; }
  bool from_stdin() const { return from_stdin_; }

  // Hands fd() over to the caller, who closes it.
  int release();

  // After the reader read fd() to its end: "" when the input was whole,
  // else the message to end the run with, naming the file:
  // "Couldn't read mail archive \"FILE\": its compressed data is damaged or
  // cut short." (or "Couldn't open mail archive \"FILE\"." for a file of
  // a folder that cannot be opened).
  std::string finish();

 private:
  // Starts the thread that writes the mailbox text into a new pipe, whose
  // reading end becomes fd().
  template <typename Work>
  void fill_pipe(Work work);

  int fd_ = -1;
  bool from_stdin_ = false;
  bool piped_ = false;
  std::string error_;
  std::thread filler_;
  std::shared_ptr<std::string> late_error_ = std::make_shared<std::string>();
};

#endif
