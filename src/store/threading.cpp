// The reply list and the thread order, with indexes by message number so
// that no query scans a list.
#include <algorithm>
#include <functional>
#include <future>
#include <utility>
#include <vector>

#include "store/store.h"
#include "store/store_state.h"

namespace {

// One message whose replies are being placed and the next one to place.
struct placing {
  std::span<const reply_link> replies;
  std::size_t next = 0;
};

// The replies among messages [begin, end) of the store, in message order.
std::vector<reply_link> replies_among(const store_state& s, std::size_t begin, std::size_t end) {
  std::vector<reply_link> replies;
  for (std::size_t i = begin; i < end; ++i) {
    const message_entry& message = s.messages[i];
    if (message.fields.inreplyto.empty()) continue;
    bool maybe = false;
    std::int32_t answered = find_message(message.fields.inreplyto, maybe);
    if (answered != -1) replies.push_back(reply_link{answered, message.number, maybe});
  }
  return replies;
}

// The lookups only read the store: `workers` threads share them, a stretch
// of the messages each, and the stretches are joined in order.
void build_reply_list(const store_state& s, thread_lists& t, unsigned workers) {
  std::size_t count = s.messages.size();
  std::size_t stretches = std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count, 1));
  std::vector<std::future<std::vector<reply_link>>> later;
  for (std::size_t k = 1; k < stretches; ++k)
    later.push_back(std::async(std::launch::async, replies_among, std::cref(s),
                               count * k / stretches, count * (k + 1) / stretches));
  t.replies = replies_among(s, 0, count / stretches);
  for (auto& stretch : later) {
    std::vector<reply_link> replies = stretch.get();
    t.replies.insert(t.replies.end(), replies.begin(), replies.end());
  }
}

// Groups the reply list by answered message, keeping list order in each
// group (a counting sort).
void group_by_target(std::size_t count, thread_lists& t) {
  t.target_begin.assign(count + 1, 0);
  t.replying.assign(count, 0);
  for (const reply_link& link : t.replies) {
    ++t.target_begin[static_cast<std::size_t>(link.msgnum) + 1];
    t.replying[static_cast<std::size_t>(link.frommsgnum)] = 1;
  }
  for (std::size_t i = 1; i <= count; ++i) t.target_begin[i] += t.target_begin[i - 1];
  std::vector<std::uint32_t> fill(t.target_begin.begin(), t.target_begin.end() - 1);
  t.replies_by_target.resize(t.replies.size());
  for (const reply_link& link : t.replies) {
    t.replies_by_target[fill[static_cast<std::size_t>(link.msgnum)]++] = link;
  }
}

void place(thread_lists& t, std::int32_t number) {
  if (number >= 0 && static_cast<std::size_t>(number) < t.position.size()) {
    t.position[static_cast<std::size_t>(number)] = static_cast<std::int32_t>(t.order.size());
  }
  t.order.push_back(number);
}

// Places the start's replies depth first, each followed at once by its own
// replies, with an explicit stack instead of recursion. A start answers
// nothing, so no ring is reachable from it and the walk ends.
void place_replies(thread_lists& t, std::int32_t start) {
  std::vector<placing> stack{{replies_of(start), 0}};
  while (!stack.empty()) {
    placing& top = stack.back();
    if (top.next == top.replies.size()) {
      stack.pop_back();
      continue;
    }
    std::int32_t reply = top.replies[top.next++].frommsgnum;
    place(t, reply);
    stack.push_back({replies_of(reply), 0});
  }
}

// Thread starts in date order, each followed by its replies and a
// separator; replies are placed under the message they answer instead.
void build_thread_order(std::size_t message_count, bool reverse, thread_lists& t) {
  const std::vector<const sort_node*>& starts = date_order(reverse);
  std::size_t count = message_count;
  for (const sort_node* node : starts) {
    if (node->number >= 0) count = std::max(count, static_cast<std::size_t>(node->number) + 1);
  }
  t.position.assign(count, -1);
  for (const sort_node* node : starts) {
    if (is_reply(node->number)) continue;
    place(t, node->number);
    place_replies(t, node->number);
    t.order.push_back(-1);
  }
}

}  // namespace

void build_threads(bool reverse, unsigned workers) {
  store_state& s = store_indexes();
  thread_lists& t = s.threads;
  t = thread_lists{};
  build_reply_list(s, t, workers);
  group_by_target(s.messages.size(), t);
  build_thread_order(s.messages.size(), reverse, t);
}

const std::vector<reply_link>& reply_list() { return store_indexes().threads.replies; }

std::span<const reply_link> replies_of(std::int32_t n) {
  const thread_lists& t = store_indexes().threads;
  if (n < 0 || static_cast<std::size_t>(n) + 1 >= t.target_begin.size()) return {};
  std::size_t begin = t.target_begin[static_cast<std::size_t>(n)];
  std::size_t end = t.target_begin[static_cast<std::size_t>(n) + 1];
  return std::span<const reply_link>(t.replies_by_target.data() + begin, end - begin);
}

const std::vector<std::int32_t>& thread_order() { return store_indexes().threads.order; }

namespace {

// The index of n in the thread order, or -1.
std::int32_t position_of(std::int32_t n) {
  const thread_lists& t = store_indexes().threads;
  if (n < 0 || static_cast<std::size_t>(n) >= t.position.size()) return -1;
  return t.position[static_cast<std::size_t>(n)];
}

}  // namespace

std::int32_t next_in_thread(std::int32_t n) {
  std::int32_t at = position_of(n);
  const std::vector<std::int32_t>& order = store_indexes().threads.order;
  if (at == -1 || static_cast<std::size_t>(at) + 1 >= order.size()) return -1;
  return order[static_cast<std::size_t>(at) + 1];
}

std::int32_t before_in_thread(std::int32_t n) {
  std::int32_t at = position_of(n);
  if (at <= 0) return -1;
  return store_indexes().threads.order[static_cast<std::size_t>(at) - 1];
}

bool is_reply(std::int32_t n) {
  const thread_lists& t = store_indexes().threads;
  return n >= 0 && static_cast<std::size_t>(n) < t.replying.size() &&
         t.replying[static_cast<std::size_t>(n)] != 0;
}
