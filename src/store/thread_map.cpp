/*
 * Keeps all threads in one flat list, each closed by -1, with side tables by message number so
 * that a message's thread and place are found without a scan. The map is filled either thread by
 * thread or in one pass over the store's thread order. For threads "0 2 | 1" the list is 0 2 -1 1
 * -1, with begin 0 and size 2 for message 0, begin 3 and size 1 for message 1. Numbers outside a
 * table read as -1, so lookups accept unknown messages.
 */
#include "store/thread_map.h"

#include "store/store.h"

#include <algorithm>

namespace {

// The value at n of a table by number, or -1 outside it.
std::int32_t by_number(const std::vector<std::int32_t>& table, std::int32_t n) {
  if (n < 0 || static_cast<std::size_t>(n) >= table.size()) return -1;
  return table[static_cast<std::size_t>(n)];
}

void set_by_number(std::vector<std::int32_t>& table, std::int32_t n, std::int32_t value) {
  if (n < 0) return;
  // Numbers skipped by the growth get -1, so they still read as absent.
  if (static_cast<std::size_t>(n) >= table.size()) table.resize(static_cast<std::size_t>(n) + 1, -1);
  table[static_cast<std::size_t>(n)] = value;
}

}  // namespace

std::int32_t thread_map::first_of(std::int32_t n) const { return by_number(first, n); }

std::span<const std::int32_t> thread_map::members(std::int32_t first_message) const {
  std::int32_t at = by_number(begin, first_message);
  if (at < 0) return {};
  std::size_t start = static_cast<std::size_t>(at);
  std::size_t end = start;
  while (end < order.size() && order[end] != -1) ++end;
  // The span points into `order`; a later append may reallocate the vector and leave it dangling.
  return std::span<const std::int32_t>(order.data() + start, end - start);
}

std::int32_t thread_map::place_of(std::int32_t n) const { return by_number(place, n); }

std::int32_t thread_map::size_of(std::int32_t first_message) const {
  return std::max(by_number(size, first_message), std::int32_t{0});
}

std::vector<std::int32_t> thread_map::firsts() const {
  std::vector<std::int32_t> starts;
  bool at_start = true;
  for (std::int32_t n : order) {
    if (at_start && n != -1) starts.push_back(n);
    at_start = n == -1;
  }
  return starts;
}

void append_thread(thread_map& map, std::span<const std::int32_t> members) {
  // Taken before the loop pushes anything, the list's length is where the new thread will begin.
  set_by_number(map.begin, members.front(), static_cast<std::int32_t>(map.order.size()));
  set_by_number(map.size, members.front(), static_cast<std::int32_t>(members.size()));
  std::int32_t at = 0;
  for (std::int32_t n : members) {
    map.order.push_back(n);
    set_by_number(map.first, n, members.front());
    set_by_number(map.place, n, at++);
  }
  map.order.push_back(-1);
}

thread_map threads_of_store() {
  thread_map map;
  map.order = thread_order();
  std::int32_t current = -1;  // the first message of the thread being walked
  std::int32_t place = 0;     // where the message walked stands in it
  for (std::size_t at = 0; at < map.order.size(); ++at) {
    std::int32_t n = map.order[at];
    if (n == -1) {
      // The size is known only at the separator, when `place` has counted every member.
      if (current != -1) set_by_number(map.size, current, place);
      current = -1;
      continue;
    }
    if (current == -1) {
      current = n;
      place = 0;
      set_by_number(map.begin, n, static_cast<std::int32_t>(at));
    }
    set_by_number(map.first, n, current);
    set_by_number(map.place, n, place++);
  }
  return map;
}
