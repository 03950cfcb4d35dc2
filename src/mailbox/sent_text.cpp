/*
 * Gathers a message's bytes as the input holds them, piece by piece through keep() or in one pass
 * through sent_text_from, undoing the quoting at line starts. The flags steer each piece into the
 * separator line, the text or, with separator_only_, nowhere. Addresses are hidden only when the
 * result is handed out.
 */
#include "mailbox/sent_text.h"

#include <string_view>

#include "page_format/address_hiding.h"

void sent_text::keep(const line_piece& piece, const line_source& input) {
  kept_ = true;
  if (took_separator_) {
    separator_.clear();
    input.append_input_bytes(piece, separator_);
    in_separator_ = true;
    return;
  }
  if (in_separator_ && !piece.starts_line) {
    input.append_input_bytes(piece, separator_);
    return;
  }
  in_separator_ = false;
  if (separator_only_) return;
  std::size_t start = text_.size();
  input.append_input_bytes(piece, text_);
  // The middle of a long line may look quoted by chance, so only a line's first piece is stripped,
  // measured from `start`, past the text already gathered.
  if (piece.starts_line)
    text_.erase(start, quoting_length(std::string_view(text_).substr(start), quoting_));
}

// Hidden like the pages: every address of the separator line, the header
// block and the body (ids too, which the text shows like addresses).
std::string sent_text::separator(bool hide) const {
  std::string_view line = separator_.empty() ? stand_in_separator : separator_;
  return hide ? hide_addresses(line) : std::string(line);
}

std::string sent_text::take_text(bool hide) { return hide ? hide_addresses(text_) : std::move(text_); }

std::string sent_text_from(std::string_view bytes, from_quoting quoting, bool hide) {
  std::string text;
  text.reserve(bytes.size());
  bool first = true;
  while (!bytes.empty()) {
    std::size_t newline = bytes.find('\n');
    std::size_t length = newline == std::string_view::npos ? bytes.size() : newline + 1;
    std::string_view line = bytes.substr(0, length);
    bytes.remove_prefix(length);
    if (first && line.starts_with(separator_start)) {
      // Only the first line can be the separator; a later one beginning alike stays in the text.
      first = false;
      continue;
    }
    first = false;
    line.remove_prefix(quoting_length(line.substr(0, max_line_piece), quoting));
    text += line;
  }
  return hide ? hide_addresses(text) : text;
}
