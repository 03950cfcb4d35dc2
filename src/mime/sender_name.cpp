#include "mime/sender_name.h"

#include <optional>

#include "mime/header_text.h"
#include "mime/mime_library.h"
#include "mime/utf8_text.h"

namespace {

constexpr std::size_t none = std::string_view::npos;

std::string_view trimmed(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == none) return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// The name of the first address the library reads in `raw`: empty when
// that address has none; nullopt when the library reads no address, or a
// group first.
std::optional<std::string> library_name(std::string_view raw) {
  std::string text(raw);
  InternetAddressList* list = internet_address_list_parse(mime_parser_options(), text.c_str());
  if (list == nullptr) return std::nullopt;
  std::optional<std::string> name;
  if (internet_address_list_length(list) > 0) {
    InternetAddress* address = internet_address_list_get_address(list, 0);
    const char* shown = internet_address_get_name(address);
    if (INTERNET_ADDRESS_IS_MAILBOX(address)) name = shown == nullptr ? "" : shown;
  }
  g_object_unref(list);
  return name;
}

// The position of the ")" that closes the comment opened at `open`, nested
// comments and backslash-quoted characters stepped over; npos when the
// comment is never closed.
std::size_t comment_end(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t at = open; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '(') {
      ++depth;
    } else if (text[at] == ')' && --depth == 0) {
      return at;
    }
  }
  return none;
}

// Where the first "<" and the first "(" outside quoted strings and
// comments stand in a From value; npos for one that is not there.
struct top_level_marks {
  std::size_t angle = none;
  std::size_t comment = none;
};

top_level_marks find_marks(std::string_view raw) {
  top_level_marks marks;
  bool quoted = false;
  for (std::size_t at = 0; at < raw.size(); ++at) {
    char c = raw[at];
    if (c == '\\') {
      ++at;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == '<' && marks.angle == none) {
      marks.angle = at;
    } else if (!quoted && c == '(') {
      if (marks.comment == none) marks.comment = at;
      at = comment_end(raw, at);
      if (at == none) break;
    }
  }
  return marks;
}

// The text inside the comment opened at `open`, trimmed, and inside the
// comment it holds while it holds nothing else; nullopt when it is never
// closed.
std::optional<std::string_view> comment_text(std::string_view raw, std::size_t open) {
  std::size_t close = comment_end(raw, open);
  if (close == none) return std::nullopt;
  std::string_view inside = trimmed(raw.substr(open + 1, close - open - 1));
  while (!inside.empty() && inside.front() == '(' && comment_end(inside, 0) == inside.size() - 1)
    inside = trimmed(inside.substr(1, inside.size() - 2));
  return inside;
}

// `text` with each backslash-quoted character as itself.
std::string unquoted_pairs(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\\' && at + 1 < text.size()) ++at;
    out += text[at];
  }
  return out;
}

std::string comment_name(std::string_view raw, std::size_t open) {
  if (open == none) return {};
  std::optional<std::string_view> comment = comment_text(raw, open);
  if (!comment) return {};
  return std::string(trimmed(decode_header_text(unquoted_pairs(*comment))));
}

}  // namespace

std::string sender_name(std::string_view raw) {
  top_level_marks marks = find_marks(raw);
  if (marks.angle != none) {
    std::optional<std::string> shown = library_name(raw);
    if (!shown) return {};
    std::string name(trimmed(blank_controls(valid_utf8(*shown))));
    if (!name.empty()) return library_decodes_alike(raw) ? name : std::string();
  }
  return comment_name(raw, marks.comment);
}
