// The checksum that the state files of an archive end with.
#ifndef CORVANE_ARCHIVE_DIR_FILE_CHECKSUM_H
#define CORVANE_ARCHIVE_DIR_FILE_CHECKSUM_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// The value a checksum starts from.
constexpr std::uint64_t checksum_seed = 0x9e3779b97f4a7c15ULL;

// The checksum of a file's text: 64-bit words taken little-endian from the
// start, each mixed in as h = (h ^ w) * K, h ^= h >> 29; the bytes left over
// mixed in one by one the same way.
std::uint64_t state_checksum(std::string_view text);

// Mixes the whole 8-byte words of `text` into `h`; gives how many bytes
// that took. With mix_bytes over the rest, a text taken in parts gives the
// checksum of the whole.
std::size_t mix_words(std::uint64_t& h, std::string_view text);

// Mixes every byte of `text` into `h`, one by one.
std::uint64_t mix_bytes(std::uint64_t h, std::string_view text);

#endif
