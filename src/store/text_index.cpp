#include "store/text_index.h"

#include <bit>

namespace {

constexpr std::uint64_t hash_base = 0x100000001b3ULL;
constexpr std::size_t first_slot_count = 64;

std::uint64_t byte_value(char c) { return static_cast<unsigned char>(c) + 1u; }

// The low bits of a polynomial hash depend on few input bits; the slot
// number and the check value come from a well mixed copy of it.
std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

// The upper half of the mixed hash is both the check value of a slot and,
// by its top bits, the slot's home: growing the table never rehashes texts.
std::uint32_t check_of(std::uint64_t mixed) { return static_cast<std::uint32_t>(mixed >> 32); }

std::size_t home_of(std::uint32_t check, std::size_t slot_count) {
  int bits = std::countr_zero(slot_count);
  return bits == 0 ? 0 : static_cast<std::size_t>(check >> (32 - bits));
}

}  // namespace

std::uint64_t text_hash(std::string_view text) {
  std::uint64_t h = 0;
  for (char c : text) h = h * hash_base + byte_value(c);
  return h;
}

void prefix_hashes::assign(std::string_view text) {
  prefix.resize(text.size() + 1);
  if (power.size() < text.size() + 1) {
    std::size_t known = power.size();
    power.resize(text.size() + 1);
    if (known == 0) power[known++] = 1;
    for (std::size_t i = known; i < power.size(); ++i) power[i] = power[i - 1] * hash_base;
  }
  prefix[0] = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    prefix[i + 1] = prefix[i] * hash_base + byte_value(text[i]);
}

std::uint32_t text_index::find(std::string_view text, std::uint64_t hash) const {
  if (slots.empty()) return none;
  std::uint32_t check = check_of(mix(hash));
  std::size_t mask = slots.size() - 1;
  for (std::size_t i = home_of(check, slots.size());; i = (i + 1) & mask) {
    const slot& s = slots[i];
    if (s.id_plus_one == 0) return none;
    if (s.check == check && texts[s.id_plus_one - 1] == text) return s.id_plus_one - 1;
  }
}

std::uint32_t text_index::insert(std::string_view text, bool& added) {
  std::uint64_t hash = text_hash(text);
  std::uint32_t id = find(text, hash);
  added = id == none;
  if (!added) return id;
  id = static_cast<std::uint32_t>(texts.size());
  texts.push_back(text);
  // Keep the table at most half full so that probe runs stay short.
  if (texts.size() * 2 > slots.size()) grow();
  place(id, check_of(mix(hash)));
  return id;
}

void text_index::place(std::uint32_t id, std::uint32_t check) {
  std::size_t mask = slots.size() - 1;
  std::size_t i = home_of(check, slots.size());
  while (slots[i].id_plus_one != 0) i = (i + 1) & mask;
  slots[i] = slot{id + 1, check};
}

void text_index::grow() {
  std::size_t count = slots.empty() ? first_slot_count : slots.size() * 2;
  while (texts.size() * 2 > count) count *= 2;
  std::vector<slot> old(count, slot{});
  old.swap(slots);
  for (const slot& s : old) {
    if (s.id_plus_one != 0) place(s.id_plus_one - 1, s.check);
  }
}
