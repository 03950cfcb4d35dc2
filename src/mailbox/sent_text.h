// A message kept as sent while the line loop reads it (with settings.raw):
// its separator line and every byte of the input after it up to the next
// separator line, the lines the page leaves out included, with the quoting
// of lines that begin "From " undone.
#ifndef CORVANE_MAILBOX_SENT_TEXT_H
#define CORVANE_MAILBOX_SENT_TEXT_H

#include <string>
#include <utility>

#include "mailbox/from_quoting.h"
#include "mailbox/line_source.h"

class sent_text {
 public:
  // With `separator_only`, only the separator line is kept: the text is
  // read again from the mailbox file when it is wanted (sent_text_from).
  explicit sent_text(from_quoting quoting, bool separator_only = false)
      : quoting_(quoting), separator_only_(separator_only) {}

  // True while nothing of the message is kept yet.
  bool empty() const { return !kept_ && separator_.empty(); }

  // The piece being read is a separator line: keep() takes it as the line.
  void take_separator() { took_separator_ = true; }
  // The piece being read is done with.
  void piece_done() { took_separator_ = false; }

  // Keeps the bytes of `piece` as `input` holds them.
  void keep(const line_piece& piece, const line_source& input);

  // Gives the message a separator line it did not come with.
  void set_separator(std::string line) { separator_ = std::move(line); }

  // The separator line kept (stand_in_separator when there was none) and
  // the text, each with every address hidden when `hide` is set. The
  // text is taken: forget() follows.
  std::string separator(bool hide) const;
  std::string take_text(bool hide);

  // Makes ready for the next message.
  void forget() {
    text_.clear();
    separator_.clear();
    kept_ = false;
  }

 private:
  from_quoting quoting_;
  bool separator_only_;
  std::string text_;
  std::string separator_;
  bool kept_ = false;           // keep() took a piece of the message
  bool took_separator_ = false;  // the piece being read is a separator line
  bool in_separator_ = false;    // the pieces read now continue the separator line
};

// The text of a message as sent, made from `bytes`, the message as the
// input holds it from its first line on: what keep() gathers over its
// pieces and take_text(hide) gives. A first line that begins "From " is its
// separator line and left out; every later line has its quoting undone
// (quoting_length of its first max_line_piece bytes, the piece the line
// loop judges).
std::string sent_text_from(std::string_view bytes, from_quoting quoting, bool hide);

#endif
