#include "search/term_table.h"

#include "search/part_names.h"

namespace {

constexpr std::size_t first_slots = 1 << 12;

// The slot a hash starts probing at: its bits mixed (FNV-1a's low bits
// alone cluster), for a table of 2^k slots.
std::size_t home_slot(std::uint32_t hash, std::size_t mask) {
  return static_cast<std::size_t>((hash * 0x9e3779b1U) >> 7) & mask;
}

}  // namespace

term_table::term_table() : slots_(first_slots, slot{0, 0}) {}

void term_table::add(std::string_view term, std::int32_t number) {
  std::uint32_t hash = term_hash(term);
  std::size_t mask = slots_.size() - 1;
  for (std::size_t at = home_slot(hash, mask);; at = (at + 1) & mask) {
    slot& probed = slots_[at];
    if (probed.index == 0) {
      probed = {hash, static_cast<std::uint32_t>(terms_.size()) + 1};
      terms_.push_back({std::string(term), hash, {number}, number});
      // At most half the slots full keeps probes short.
      if (terms_.size() * 2 > slots_.size()) grow();
      return;
    }
    if (probed.hash != hash) continue;
    gathered_term& held = terms_[probed.index - 1];
    if (held.term == term) {
      // Numbers come in ascending order: a repeat within a message is the
      // last posting.
      if (held.last != number) {
        held.postings.push_back(number);
        held.last = number;
      }
      return;
    }
  }
}

void term_table::grow() {
  std::vector<slot> slots(slots_.size() * 2, slot{0, 0});
  std::size_t mask = slots.size() - 1;
  for (std::size_t i = 0; i < terms_.size(); ++i) {
    std::size_t at = home_slot(terms_[i].hash, mask);
    while (slots[at].index != 0) at = (at + 1) & mask;
    slots[at] = {terms_[i].hash, static_cast<std::uint32_t>(i) + 1};
  }
  slots_ = std::move(slots);
}
