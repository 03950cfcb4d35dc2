#include "mime/header_scan.h"

namespace {

bool is_name_byte(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte < 0x7F && c != ':';
}

// The length of the name of a line "Name:...", or 0 when it is no such line.
std::size_t name_length(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && is_name_byte(line[at])) ++at;
  return at < line.size() && line[at] == ':' ? at : 0;
}

// The library keeps a folded value's blanks and drops only its line ends;
// the value is then trimmed.
void trim(std::string& value) {
  std::size_t end = value.find_last_not_of(" \t");
  if (end == std::string::npos) {
    value.clear();
    return;
  }
  value.erase(end + 1);
  value.erase(0, value.find_first_not_of(" \t"));
}

bool begins_content(std::string_view line) {
  constexpr std::string_view content = "Content-";
  return line.size() >= content.size() && is_header(line.substr(0, content.size()), content);
}

}  // namespace

std::optional<std::vector<mime_header>> scan_header_block(std::string_view block,
                                                          std::span<const std::string_view> wanted) {
  std::vector<mime_header> headers;
  bool any = false;      // a header line was read
  bool keeping = false;  // the header being read is wanted
  while (!block.empty()) {
    std::size_t newline = block.find('\n');
    std::string_view line = block.substr(0, newline);
    block.remove_prefix(newline == std::string_view::npos ? block.size() : newline + 1);
    if (line.empty()) break;
    if (line.find('\r') != std::string_view::npos || line.find('\0') != std::string_view::npos)
      return std::nullopt;
    if (line.front() == ' ' || line.front() == '\t') {
      if (!any) return std::nullopt;
      if (keeping) headers.back().value += line;
      continue;
    }
    std::size_t length = name_length(line);
    if (length == 0) return std::nullopt;
    if (keeping) trim(headers.back().value);
    any = true;
    keeping = is_wanted_header(line.substr(0, length), wanted);
    if (keeping) headers.push_back({std::string(line.substr(0, length)), std::string(line.substr(length + 1))});
  }
  if (keeping) trim(headers.back().value);
  return headers;
}

std::optional<std::string> content_part_text(std::string_view message) {
  static constexpr std::string_view type[] = {"Content-Type"};
  if (!scan_header_block(message, type)) return std::nullopt;
  std::string text;
  text.reserve(message.size() + 1);
  bool keeping = false;  // the header being read begins "Content-"
  while (!message.empty()) {
    std::size_t newline = message.find('\n');
    std::size_t length = newline == std::string_view::npos ? message.size() : newline + 1;
    std::string_view line = message.substr(0, length);
    if (line.front() == '\n') break;
    if (line.front() != ' ' && line.front() != '\t') keeping = begins_content(line);
    if (keeping) {
      text += line;
      if (line.back() != '\n') text += '\n';  // the header block's last line, unended
    }
    message.remove_prefix(length);
  }
  text += '\n';
  if (!message.empty()) text += message.substr(1);
  return text;
}
