#include "search/part_names.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "page_format/code_points.h"

namespace {

constexpr std::uint32_t fnv_offset = 0x811c9dc5;
constexpr std::uint32_t fnv_prime = 0x01000193;
constexpr std::size_t prefix_characters = 2;

}  // namespace

std::uint32_t term_hash(std::string_view term) {
  std::uint32_t hash = fnv_offset;
  for (char c : term) {
    hash ^= static_cast<unsigned char>(c);
    hash *= fnv_prime;
  }
  return hash;
}

std::uint32_t term_bucket(std::string_view term) { return term_hash(term) % term_buckets; }

std::string bucket_part(std::uint32_t bucket) {
  char name[16];
  std::snprintf(name, sizeof name, "p-%03x", bucket);
  return name;
}

std::string page_part(std::string_view term, std::int32_t head) {
  char name[40];
  std::snprintf(name, sizeof name, "t-%08x-%d", term_hash(term), static_cast<int>(head));
  return name;
}

std::string prefix_part(std::string_view term) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string name = "w-";
  std::size_t at = 0;
  for (std::size_t count = 0; count < prefix_characters && at < term.size(); ++count) {
    std::size_t start = at;
    read_code_point(term, at);
    for (std::size_t i = start; i < at; ++i) {
      auto byte = static_cast<unsigned char>(term[i]);
      name += hex[byte >> 4];
      name += hex[byte & 0xF];
    }
  }
  return name;
}

std::string chunk_part(std::int32_t chunk) { return "m-" + std::to_string(chunk); }
