// Which thread each message belongs to, and which messages each thread
// holds in which order: what the thread mailboxes (settings.raw) and the
// links to them are made of, kept apart from the rest of the threading so
// that a run which does not hold every message can fill it from elsewhere.
//
// A thread is named by its first message, the one that answers nothing;
// its members follow it in the thread index's order (each message followed
// by its replies, depth first, replies in ascending number). Messages that
// answer themselves or take part in a ring of replies are in no thread.
#ifndef CORVANE_STORE_THREAD_MAP_H
#define CORVANE_STORE_THREAD_MAP_H

#include <cstdint>
#include <span>
#include <vector>

struct thread_map {
  std::vector<std::int32_t> order;  // members thread by thread, -1 after each thread
  std::vector<std::int32_t> first;  // by number: the first message of its thread, or -1
  std::vector<std::int32_t> begin;  // by number: where the thread it is first of begins in `order`, or -1
  std::vector<std::int32_t> place;  // by number: where it stands in its thread (0 for the first), or -1
  std::vector<std::int32_t> size;   // by number: the member count of the thread it is first of, or -1

  // The first message of n's thread, or -1 when n is in no thread (or
  // unknown). Example: with threads "0 2 | 1", first_of(2) == 0.
  std::int32_t first_of(std::int32_t n) const;

  // The members of the thread whose first message is `first`, that one
  // first; empty when `first` is no thread's first message.
  std::span<const std::int32_t> members(std::int32_t first) const;

  // Where n stands in its thread, counted from 0 (its first message), or
  // -1 when n is in no thread. Example: with threads "0 2 | 1", place_of(2) == 1.
  std::int32_t place_of(std::int32_t n) const;

  // How many messages the thread whose first message is `first` holds; 0
  // when `first` is no thread's first message.
  std::int32_t size_of(std::int32_t first) const;

  // The first message of every thread, in thread order.
  std::vector<std::int32_t> firsts() const;
};

// Appends a thread to `map`: `members` in order, the first of them the
// thread's first message.
// REQUIRES: members not empty, none of them in `map` already.
void append_thread(thread_map& map, std::span<const std::int32_t> members);

// The threads of the store's thread order.
// REQUIRES: build_threads has run over the messages of the store.
thread_map threads_of_store();

#endif
