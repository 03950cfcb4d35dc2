#include "page_format/address_hiding.h"

#include <cctype>

namespace {

constexpr std::string_view hidden_at = " at ";

// Letters and digits, and every byte of a character beyond ASCII: an
// address may be written in any script.
bool is_alnum(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || std::isalnum(byte) != 0;
}

// The characters that may end the local part of an address.
bool ends_local_part(char c) {
  return is_alnum(c) || std::string_view("!#$%&'*+-/=?^_`{|}~.\"").find(c) != std::string_view::npos;
}

bool begins_domain(char c) { return is_alnum(c) || c == '['; }

// The length of the spelling of an at sign that starts at `at`, or 0:
// "@", "%40", or a numeric character reference to 64 ("&#64;", "&#x40;",
// "&#0064;", ...).
std::size_t at_sign_length(std::string_view text, std::size_t at) {
  char c = text[at];
  if (c == '@') return 1;
  if (c == '%') return text.substr(at, 3) == "%40" ? 3 : 0;
  if (c == '&' && text.substr(at, 8) == "&commat;") return 8;
  if (c != '&' || text.substr(at, 2) != "&#") return 0;
  std::size_t i = at + 2;
  bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
  if (hex) ++i;
  unsigned value = 0;
  std::size_t digits = 0;
  for (; i < text.size() && digits < 8; ++i, ++digits) {
    int digit = std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0'
                : hex && std::isxdigit(static_cast<unsigned char>(text[i]))
                    ? std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 10
                    : -1;
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
  }
  if (digits == 0 || value != 64 || i >= text.size() || text[i] != ';') return 0;
  return i + 1 - at;
}

// The length of an at sign at `at` that joins an address, or 0.
std::size_t joining_at_sign(std::string_view text, std::size_t at) {
  if (at == 0) return 0;
  std::size_t length = at_sign_length(text, at);
  if (length == 0 || at + length >= text.size()) return 0;
  if (!ends_local_part(text[at - 1]) || !begins_domain(text[at + length])) return 0;
  return length;
}

}  // namespace

std::string hide_addresses(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t length = joining_at_sign(text, i);
    if (length == 0) continue;
    out += text.substr(copied, i - copied);
    out += hidden_at;
    copied = i + length;
    i = copied - 1;
  }
  out += text.substr(copied);
  return out;
}

bool holds_address(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (joining_at_sign(text, i) != 0) return true;
  return false;
}
