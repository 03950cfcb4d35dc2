// The search of a reference: three passes over the messages visible in one
// bucket, each answered from the per-text postings instead of a chain walk.
#include <algorithm>

#include "store/store.h"
#include "store/store_state.h"

namespace {

constexpr std::size_t date_reference_colons = 2;

std::int32_t find_equal(store_state& s, text_postings& postings, std::string_view reference,
                        int bucket) {
  std::uint32_t id = postings.texts.find(reference);
  if (id == text_index::none) return -1;
  return postings.highest_in_bucket(id, bucket, s.buckets);
}

// The highest message in `bucket` whose date key occurs in `reference`.
// Probes only substrings that can be date keys: those that end as far
// behind their last colon as keys with a colon of their length do, and
// colon-free ones with the length of a key without colon.
std::int32_t find_date_inside(store_state& s, std::string_view reference, int bucket) {
  std::int32_t best = -1;
  // Scratch of this thread: pages are rendered, and references searched,
  // by several threads at once.
  thread_local prefix_hashes hashes;
  auto probe = [&](std::size_t begin, std::size_t end) {
    std::string_view part = reference.substr(begin, end - begin);
    std::uint32_t id = s.date_keys.texts.find(part, hashes.of(begin, end));
    if (id == text_index::none || s.date_keys.highest[id] <= best) return;
    best = std::max(best, s.date_keys.highest_in_bucket(id, bucket, s.buckets));
  };
  hashes.assign(reference);
  s.key_lengths.for_each_place(reference, probe);
  return best;
}

}  // namespace

int reference_bucket(std::string_view reference) {
  if (count_char(reference, ':') == date_reference_colons) return hash_key(date_key(reference));
  return hash_key(reference);
}

std::int32_t find_message(std::string_view reference, bool& maybe) {
  maybe = false;
  if (!store.state) return -1;
  store_state& s = *store.state;
  int bucket = reference_bucket(reference);
  std::int32_t found = find_equal(s, s.ids, reference, bucket);
  if (found != -1) return found;
  found = find_date_inside(s, reference, bucket);
  if (found != -1) return found;
  found = find_equal(s, s.subjects, reference, bucket);
  maybe = found != -1;
  return found;
}
