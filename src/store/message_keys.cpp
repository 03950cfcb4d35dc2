// The keys of the message table: bucket numbers and date keys.
#include <algorithm>
#include <cstdint>

#include "store/store.h"

namespace {

constexpr std::uint32_t hash_multiplier = 31;
constexpr std::string_view no_date = "(no date)";
// date_key keeps this many characters after the last colon.
constexpr std::size_t kept_after_colon = 2;

}  // namespace

int hash_key(std::string_view text) {
  std::uint32_t h = 0;
  for (char c : text) {
    // Bytes count as signed chars: 0xFF adds -1, not 255.
    h = h * hash_multiplier +
        static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
  }
  return static_cast<int>(h % static_cast<std::uint32_t>(bucket_count));
}

std::string_view date_key(std::string_view text) {
  if (text == no_date) return text;
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return text;
  if (text.size() - colon - 1 < kept_after_colon) return text;
  return text.substr(0, colon + 1 + kept_after_colon);
}

std::size_t count_char(std::string_view text, char c) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}
