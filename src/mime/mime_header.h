// One header of a message, and how headers are named.
#ifndef CORVANE_MIME_MIME_HEADER_H
#define CORVANE_MIME_MIME_HEADER_H

#include <span>
#include <string>
#include <string_view>

// One header of a message: its name as the mail spells it, and its value
// unfolded (line ends of folding removed) but not decoded.
struct mime_header {
  std::string name;
  std::string value;
};

// True when header `name` is `wanted`, compared without regard to ASCII
// letter case.
// Example: is_header("SUBJECT", "Subject") -> true.
bool is_header(std::string_view name, std::string_view wanted);

// True when header `name` is one of `wanted` (any case), or `wanted` is empty.
bool is_wanted_header(std::string_view name, std::span<const std::string_view> wanted);

#endif
