// The author, subject and date orders. Each is the in-order walk of an
// unbalanced tree whose insert goes left on "smaller or equal" (author,
// subject) or on "greater" (date); a sort with the matching tie rule gives
// the same walk at O(n log n) and without deep recursion.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "dates/clock.h"
#include "dates/date_conversion.h"
#include "text/ascii_case.h"
#include "store/message_date.h"
#include "store/store.h"
#include "store/store_state.h"
#include "store/text_index.h"

namespace {

// A node's key folded to small letters, placed in one shared buffer so the
// sort compares compact bytes instead of chasing nodes. The first eight
// bytes, big-endian and padded with zeros, decide most comparisons alone;
// padding sorts a text no later than any longer text it begins.
struct folded_key {
  std::uint64_t prefix = 0;
  std::size_t offset = 0;
  std::uint32_t length = 0;
  std::uint32_t rank = 0;  // ties: the lower rank first
};

// The folded keys of the nodes, latest node first (rank 0).
std::vector<folded_key> fold_keys(const std::deque<sort_node>& nodes,
                                  const std::string_view sort_node::*key, std::string& buffer) {
  std::vector<folded_key> keys;
  keys.reserve(nodes.size());
  std::uint32_t rank = 0;
  for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
    std::string_view text = (*node).*key;
    folded_key k;
    k.offset = buffer.size();
    k.length = static_cast<std::uint32_t>(text.size());
    k.rank = rank++;
    for (std::size_t i = 0; i < text.size(); ++i) {
      unsigned char c = fold_ascii(text[i]);
      buffer += static_cast<char>(c);
      if (i < 8) k.prefix |= std::uint64_t{c} << (56 - 8 * i);
    }
    keys.push_back(k);
  }
  return keys;
}

// A later node with an equal key lands left of every earlier one, so equal
// keys walk latest first. Many nodes share a key (the replies of a thread,
// the messages of one author): only the distinct keys are sorted, and the
// nodes of each key follow in rank order.
void sort_latest_first(const std::deque<sort_node>& nodes, std::vector<const sort_node*>& order,
                       const std::string_view sort_node::*key) {
  std::string buffer;
  std::vector<folded_key> keys = fold_keys(nodes, key, buffer);
  std::string_view folded(buffer);
  auto text = [folded](const folded_key& k) { return folded.substr(k.offset, k.length); };
  text_index distinct;
  std::vector<std::uint32_t> key_ids(keys.size());
  std::vector<folded_key> firsts;  // the first node of each distinct key, its id as rank
  for (std::size_t i = 0; i < keys.size(); ++i) {
    bool added = false;
    key_ids[i] = distinct.insert(text(keys[i]), added);
    if (!added) continue;
    firsts.push_back(keys[i]);
    firsts.back().rank = key_ids[i];
  }
  std::sort(firsts.begin(), firsts.end(), [&text](const folded_key& a, const folded_key& b) {
    return a.prefix != b.prefix ? a.prefix < b.prefix : text(a) < text(b);
  });
  // Where the nodes of each key begin in the order.
  std::vector<std::uint32_t> next(firsts.size(), 0);
  for (std::uint32_t id : key_ids) ++next[id];
  std::uint32_t at = 0;
  for (const folded_key& first : firsts) {
    std::uint32_t count = next[first.rank];
    next[first.rank] = at;
    at += count;
  }
  order.assign(keys.size(), nullptr);
  for (std::size_t i = 0; i < keys.size(); ++i)
    order[next[key_ids[i]]++] = &nodes[nodes.size() - 1 - keys[i].rank];
}

void note_seconds(std::int64_t seconds) {
  if (store.oldest_seconds == 0 || store.oldest_seconds > seconds) store.oldest_seconds = seconds;
  if (store.newest_seconds < seconds) store.newest_seconds = seconds;
}

}  // namespace

void insert_sorted_all(std::int32_t number, std::string_view subject_key) {
  const message_fields& fields = fetch_message(number)->fields;
  sort_orders& o = store_indexes().orders;
  o.author_nodes.push_back(sort_node{number, fields.name, fields.subject, fields.date, 0});
  o.subject_nodes.push_back(
      sort_node{number, fields.name, o.subject_keys.emplace_back(subject_key), fields.date, 0});
  std::int64_t seconds = message_date(fields);
  if (seconds == 0) seconds = now_date_number();
  note_seconds(seconds);
  o.date_nodes.push_back(sort_node{number, fields.name, fields.subject, fields.fromdate, seconds});
  o.author_valid = o.subject_valid = o.date_valid = false;
}

const std::vector<const sort_node*>& author_order() {
  sort_orders& o = store_indexes().orders;
  if (!o.author_valid) sort_latest_first(o.author_nodes, o.author, &sort_node::name);
  o.author_valid = true;
  return o.author;
}

const std::vector<const sort_node*>& subject_order() {
  sort_orders& o = store_indexes().orders;
  if (!o.subject_valid) sort_latest_first(o.subject_nodes, o.subject, &sort_node::subject);
  o.subject_valid = true;
  return o.subject;
}

// Oldest first with equal seconds in insertion order; the tree built with
// reverse on is the mirror image, so its walk is this list backwards.
const std::vector<const sort_node*>& date_order(bool reverse) {
  sort_orders& o = store_indexes().orders;
  if (o.date_valid && o.date_reverse == reverse) return o.date;
  std::vector<std::pair<std::int64_t, std::uint32_t>> keys;  // seconds, insertion index
  keys.reserve(o.date_nodes.size());
  for (std::size_t i = 0; i < o.date_nodes.size(); ++i) {
    keys.emplace_back(o.date_nodes[i].seconds, static_cast<std::uint32_t>(i));
  }
  std::sort(keys.begin(), keys.end());
  if (reverse) std::reverse(keys.begin(), keys.end());
  o.date.clear();
  o.date.reserve(keys.size());
  for (const auto& key : keys) o.date.push_back(&o.date_nodes[key.second]);
  o.date_valid = true;
  o.date_reverse = reverse;
  return o.date;
}
