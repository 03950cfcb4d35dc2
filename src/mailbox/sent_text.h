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
  explicit sent_text(from_quoting quoting) : quoting_(quoting) {}

  // True while nothing of the message is kept yet.
  bool empty() const { return text_.empty() && separator_.empty(); }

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
  }

 private:
  from_quoting quoting_;
  std::string text_;
  std::string separator_;
  bool took_separator_ = false;  // the piece being read is a separator line
  bool in_separator_ = false;    // the pieces read now continue the separator line
};

#endif
