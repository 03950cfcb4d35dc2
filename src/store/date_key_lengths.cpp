/*
 * Files each date key's length under the distance from its last colon to its end, keeping every
 * list sorted and free of duplicates.
 */
#include "store/date_key_lengths.h"

#include <algorithm>
#include <cassert>

namespace {

void insert_length(std::vector<std::size_t>& lengths, std::size_t length) {
  auto place = std::lower_bound(lengths.begin(), lengths.end(), length);
  if (place == lengths.end() || *place != length) lengths.insert(place, length);
}

}  // namespace

void date_key_lengths::note(std::string_view key) {
  if (key.empty()) {
    has_empty = true;
  } else if (std::size_t colon = key.rfind(':'); colon != std::string_view::npos) {
    // Example: "10:23:45" has size 8 and its last colon at 5, so 2 characters follow and 8 goes
    // into with_colon[2].
    std::size_t after_colon = key.size() - colon - 1;
    assert(after_colon < max_after_colon);
    insert_length(with_colon[after_colon], key.size());
  } else {
    insert_length(without_colon, key.size());
  }
}
