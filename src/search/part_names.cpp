/*
 * Derives part file names from terms and numbers by calculation alone, so writing and updating the
 * index reach the same file without a table of names. Terms are hashed for buckets and pages, and
 * grouped by their leading characters for word lists. Changing the hash, the bucket count or a
 * name format sends terms to other files than those an existing index holds.
 */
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
    // Where char is signed, a byte from 0x80 up would otherwise be sign-extended and flip the
    // upper 24 bits of the hash as well.
    hash ^= static_cast<unsigned char>(c);
    hash *= fnv_prime;
  }
  return hash;
}

std::uint32_t term_bucket(std::string_view term) {
  std::uint32_t bucket = term_hash(term) % term_buckets;
  return term.starts_with(id_field) ? term_buckets + bucket : bucket;
}

std::string bucket_part(std::uint32_t bucket) {
  char name[16];
  if (bucket < term_buckets)
    std::snprintf(name, sizeof name, "p-%03x", bucket);
  else
    std::snprintf(name, sizeof name, "i-%03x", bucket - term_buckets);
  return name;
}

bool is_listed_term(std::string_view term) {
  return !term.starts_with(id_field) && term != every_message_term;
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
  std::size_t characters = prefix_characters;
  // Both prefixes are two characters long, so the size of one serves for either.
  if (term.starts_with(from_field) || term.starts_with(subject_field)) characters += from_field.size();
  for (std::size_t count = 0; count < characters && at < term.size(); ++count) {
    std::size_t start = at;
    // Moves `at` past one whole character, so a multi-byte one is never split: "\xc3\xa9" alone
    // gives "w-c3a9". A term shorter than the limit just gives a shorter name.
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
