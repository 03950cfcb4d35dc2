// The lengths of the distinct date keys (date_key) of a set of messages,
// which bound the substrings of a reference that a search for a date key
// inside it must probe. A key with a colon ends one to three characters
// after its last colon (date_key cuts there), and can only occur where the
// reference has its last colon at that same distance; a key without one can
// only occur in a colon-free stretch of the reference. The store keeps one
// for its messages, a volume table one for its members.
#ifndef CORVANE_STORE_DATE_KEY_LENGTHS_H
#define CORVANE_STORE_DATE_KEY_LENGTHS_H

#include <cstddef>
#include <string_view>
#include <vector>

struct date_key_lengths {
  static constexpr std::size_t max_after_colon = 3;

  // By the distance from the key's last colon to its end, minus one:
  // ascending, distinct.
  std::vector<std::size_t> with_colon[max_after_colon];
  std::vector<std::size_t> without_colon;  // ascending, distinct, all > 0
  bool has_empty = false;                  // some message's date key is ""

  // Takes note of the length of one more date key.
  // REQUIRES: `key` ends fewer than max_after_colon characters after its
  // last colon, as date_key gives.
  void note(std::string_view key);

  // Calls probe(begin, end) for every stretch [begin, end) of `reference`
  // that may hold a noted key: (0, 0) first when the empty key was noted,
  // then by `end` ascending, and for one `end` by length ascending, keys
  // with a colon before those without. Example: with "ab" and "1:23" noted,
  // "x1:23" gives (0, 2) "x1", (1, 5) "1:23" and (3, 5) "23".
  template <typename probe_fn>
  void for_each_place(std::string_view reference, probe_fn&& probe) const;
};

template <typename probe_fn>
void date_key_lengths::for_each_place(std::string_view reference, probe_fn&& probe) const {
  if (has_empty) probe(std::size_t{0}, std::size_t{0});
  std::size_t run_begin = 0;  // start of the colon-free stretch that ends at `end`
  for (std::size_t end = 1; end <= reference.size(); ++end) {
    if (reference[end - 1] == ':') run_begin = end;
    std::size_t after_colon = end - run_begin;  // characters behind the last colon
    if (run_begin > 0 && after_colon < max_after_colon) {
      for (std::size_t length : with_colon[after_colon]) {
        if (length > end) break;
        if (length > after_colon) probe(end - length, end);
      }
    }
    for (std::size_t length : without_colon) {
      if (length > after_colon) break;
      probe(end - length, end);
    }
  }
}

#endif
