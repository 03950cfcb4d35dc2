/*
 * Folds a text into 64 bits with one mixing step, used first on whole words and then on the tail.
 */
#include "archive_dir/file_checksum.h"

namespace {

constexpr std::uint64_t checksum_factor = 0xff51afd7ed558ccdULL;
constexpr int checksum_shift = 29;
constexpr std::size_t word_bytes = 8;

std::uint64_t mix(std::uint64_t h, std::uint64_t value) {
  h = (h ^ value) * checksum_factor;
  return h ^ (h >> checksum_shift);
}

}  // namespace

std::size_t mix_words(std::uint64_t& h, std::string_view text) {
  // For 20 bytes this is 16: two words, with four bytes left over.
  std::size_t whole = text.size() - text.size() % word_bytes;
  for (std::size_t at = 0; at < whole; at += word_bytes) {
    std::uint64_t word = 0;
    // Shifts make the word the same on every byte order.
    for (std::size_t k = 0; k < word_bytes; ++k)
      word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[at + k])) << (8 * k);
    h = mix(h, word);
  }
  return whole;
}

std::uint64_t mix_bytes(std::uint64_t h, std::string_view text) {
  // Unsigned, so bytes above 127 are not sign-extended.
  for (char c : text) h = mix(h, static_cast<unsigned char>(c));
  return h;
}

std::uint64_t state_checksum(std::string_view text) {
  std::uint64_t h = checksum_seed;
  std::size_t whole = mix_words(h, text);
  return mix_bytes(h, text.substr(whole));
}
