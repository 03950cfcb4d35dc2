/*
 * Builds a volume's table and its three sorted orders from the members, then links replies once a
 * parent lookup is supplied. The sort nodes view names and subjects held by the members, the
 * orders point at the nodes, and the table views the built bytes. None of these may therefore be
 * reallocated after construction. Replies are kept apart, as a list sorted by answered message and
 * searched by bisection.
 */
#include "volumes/volume_messages.h"

#include <algorithm>

#include "dates/clock.h"
#include "dates/date_conversion.h"
#include "mailbox/extract.h"
#include "text/ascii_case.h"
#include "store/message_date.h"

namespace {

// Ascending by key without regard to case; equal keys later number first.
void sort_by_key(std::vector<const sort_node*>& order, std::string_view sort_node::*key) {
  std::sort(order.begin(), order.end(), [key](const sort_node* a, const sort_node* b) {
    if (!folded_equal(a->*key, b->*key)) return folded_less(a->*key, b->*key);
    return a->number > b->number;
  });
}

}  // namespace

std::int64_t sorting_seconds(const message_fields& fields) {
  std::int64_t seconds = message_date(fields);
  return seconds == 0 ? now_date_number() : seconds;
}

volume_messages::volume_messages(std::vector<volume_member> members, bool reverse)
    : members_(std::move(members)) {
  // The bytes must be complete before the table opens, because it keeps a view of them. They were
  // just built here, so the checksum is not tested.
  bytes_ = build_volume_table(members_);
  table_ = volume_table::open(bytes_, false);
  sort_orders(reverse);
  replying_.assign(members_.size(), 0);
}

void volume_messages::set_identity(std::int32_t n, const file_identity& identity) {
  std::size_t at = *index_of(n);
  members_[at].identity = identity;
  // The table views these same bytes, so it shows the new identity without being opened again.
  set_member_identity(bytes_, at, identity);
}

void volume_messages::sort_orders(bool reverse) {
  for (const volume_member& m : members_) {
    const message_fields& f = m.fields;
    std::int64_t seconds = sorting_seconds(f);
    // Zero marks that no oldest date has been taken yet.
    if (oldest_ == 0 || oldest_ > seconds) oldest_ = seconds;
    if (newest_ < seconds) newest_ = seconds;
    date_nodes_.push_back(sort_node{m.number, f.name, f.subject, f.fromdate, seconds});
    // The stripped subject needs storage that outlives this loop, and a deque does not move its
    // earlier strings on push_back, so the views in the nodes stay valid.
    subject_keys_.push_back(std::string(strip_reply_prefix(f.subject)));
    subject_nodes_.push_back(sort_node{m.number, f.name, subject_keys_.back(), f.date, 0});
    author_nodes_.push_back(sort_node{m.number, f.name, f.subject, f.date, 0});
  }
  for (const sort_node& node : date_nodes_) by_date_.push_back(&node);
  std::stable_sort(by_date_.begin(), by_date_.end(), [](const sort_node* a, const sort_node* b) {
    return a->seconds < b->seconds;
  });
  // Reversing the whole list also flips ties: messages 3 and 5 of the same second come out as 5,
  // 3.
  if (reverse) std::reverse(by_date_.begin(), by_date_.end());
  for (const sort_node& node : subject_nodes_) by_subject_.push_back(&node);
  sort_by_key(by_subject_, &sort_node::subject);
  for (const sort_node& node : author_nodes_) by_author_.push_back(&node);
  sort_by_key(by_author_, &sort_node::name);
}

void volume_messages::link_replies(const parent_lookup& parent_of) {
  replies_.clear();
  replying_.assign(members_.size(), 0);
  for (std::size_t i = 0; i < members_.size(); ++i) {
    bool maybe = false;
    std::int32_t parent = parent_of(members_[i].number, maybe);
    if (parent == -1 || !index_of(parent)) continue;
    replies_.push_back(reply_link{parent, members_[i].number, maybe});
    replying_[i] = 1;
  }
  // Members were visited in ascending number, so a stable sort by parent alone leaves each
  // parent's replies ascending: (7,8), (2,9), (7,10) becomes (2,9), (7,8), (7,10).
  std::stable_sort(replies_.begin(), replies_.end(),
                   [](const reply_link& a, const reply_link& b) { return a.msgnum < b.msgnum; });
}

std::optional<std::size_t> volume_messages::index_of(std::int32_t n) const {
  auto at = std::lower_bound(members_.begin(), members_.end(), n,
                             [](const volume_member& m, std::int32_t v) { return m.number < v; });
  if (at == members_.end() || at->number != n) return std::nullopt;
  return static_cast<std::size_t>(at - members_.begin());
}

std::span<const reply_link> volume_messages::replies_of(std::int32_t n) const {
  auto less = [](const reply_link& r, std::int32_t v) { return r.msgnum < v; };
  auto begin = std::lower_bound(replies_.begin(), replies_.end(), n, less);
  auto end = begin;
  while (end != replies_.end() && end->msgnum == n) ++end;
  return {replies_.data() + (begin - replies_.begin()), static_cast<std::size_t>(end - begin)};
}

bool volume_messages::is_reply(std::int32_t n) const {
  std::optional<std::size_t> at = index_of(n);
  return at && replying_[*at] != 0;
}

const message_fields* volume_messages::fields_of(std::int32_t n) const {
  std::optional<std::size_t> at = index_of(n);
  return at ? &members_[*at].fields : nullptr;
}
