/*
 * Answers lookup and threading questions over several volume tables as if they were one archive,
 * with -1 standing for no message. A reference is resolved by find, parent keeps that result per
 * message, and the walks over children, siblings and threads rest on parent and candidates. The
 * const methods fill parents_ and candidates_ as they go, and an answer stays as first computed.
 */
#include "volumes/archive_view.h"

#include <algorithm>
#include <unordered_set>

archive_view::archive_view(std::vector<volume_table> tables,
                           std::function<int(std::int32_t)> table_of)
    : tables_(std::move(tables)), table_of_(std::move(table_of)) {}

std::optional<message_fields> archive_view::fields(std::int32_t n) const {
  // A negative number goes straight to "no table", so table_of_ is never called with one.
  int table = n < 0 ? -1 : table_of_(n);
  if (table < 0 || static_cast<std::size_t>(table) >= tables_.size()) return std::nullopt;
  std::optional<std::size_t> member = tables_[static_cast<std::size_t>(table)].member_of(n);
  if (!member) return std::nullopt;
  return tables_[static_cast<std::size_t>(table)].fields(*member);
}

// Tries message ids, then dates, then subjects, and finishes each pass over all tables before the
// next, so an id match in one volume beats a date match in another. Within a pass the highest
// number wins: ids giving -1 and 4 return 4 at once. Only a subject match sets `maybe`.
std::int32_t archive_view::find(std::string_view reference, bool& maybe) const {
  maybe = false;
  int bucket = reference_bucket(reference);
  std::int32_t best = -1;
  for (const volume_table& table : tables_) best = std::max(best, table.best_id(reference, bucket));
  if (best != -1) return best;
  for (const volume_table& table : tables_)
    best = std::max(best, table.best_date_inside(reference, bucket));
  if (best != -1) return best;
  for (const volume_table& table : tables_)
    best = std::max(best, table.best_subject(reference, bucket));
  maybe = best != -1;
  return best;
}

std::int32_t archive_view::parent(std::int32_t n, bool& maybe) const {
  auto known = parents_.find(n);
  if (known == parents_.end()) {
    found_parent found{-1, false};
    std::optional<message_fields> f = fields(n);
    if (f && !f->inreplyto.empty()) found.number = find(f->inreplyto, found.maybe);
    // A message without a parent is stored too, as -1, so its reference is not searched for again.
    known = parents_.emplace(n, found).first;
  }
  maybe = known->second.maybe;
  return known->second.number;
}

std::int32_t archive_view::parent(std::int32_t n) const {
  bool maybe = false;
  return parent(n, maybe);
}

// Gathers the messages whose reference might mean x, by id, subject or date. This is a superset:
// such a reference may still resolve to another message, so callers confirm each number with
// parent().
std::vector<std::int32_t> archive_view::candidates(std::int32_t x) const {
  auto known = candidates_.find(x);
  if (known != candidates_.end()) return known->second;
  std::vector<std::int32_t> found;
  if (std::optional<message_fields> f = fields(x)) {
    for (const volume_table& table : tables_) {
      if (!f->msgid.empty()) table.references_equal(f->msgid, found);
      table.references_equal(f->subject, found);
      table.references_holding(date_key(f->date), found);
    }
  }
  // One message can turn up in several lookups, hence the removal of duplicates; first_child and
  // last_child also rely on the ascending order.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return candidates_.emplace(x, std::move(found)).first->second;
}

std::vector<reply_link> archive_view::replies_of(std::int32_t x) const {
  std::vector<reply_link> replies;
  for (std::int32_t m : candidates(x)) {
    bool maybe = false;
    if (parent(m, maybe) == x) replies.push_back(reply_link{x, m, maybe});
  }
  return replies;
}

// The bound is exclusive: passing a child of x gives its next sibling, and -1 admits every child.
std::int32_t archive_view::first_child(std::int32_t x, std::int32_t above) const {
  for (std::int32_t m : candidates(x))
    if (m > above && parent(m) == x) return m;
  return -1;
}

std::int32_t archive_view::last_child(std::int32_t x, std::int32_t below) const {
  std::vector<std::int32_t> found = candidates(x);
  for (auto m = found.rbegin(); m != found.rend(); ++m)
    if (*m < below && parent(*m) == x) return *m;
  return -1;
}

std::int32_t archive_view::thread_start(std::int32_t n) const {
  // A message is in a thread when its chain of parents ends at a message
  // that answers nothing; a chain that comes back on itself is a ring.
  std::unordered_set<std::int32_t> seen;
  std::int32_t at = n;
  while (true) {
    if (!seen.insert(at).second) return -1;
    std::int32_t up = parent(at);
    if (up == -1) return at;
    at = up;
  }
}

std::int32_t archive_view::next_in_thread(std::int32_t n) const {
  // Besides giving -1 for a ring, this check lets the climb below end, as parents on a ring never
  // reach -1.
  if (thread_start(n) == -1) return -1;
  std::int32_t child = first_child(n, -1);
  if (child != -1) return child;
  // The next sibling of n or of its nearest ancestor that has one.
  for (std::int32_t at = n; parent(at) != -1; at = parent(at)) {
    // Example: 2 and 5 answer 1, and 3 answers 2. From 3 there is no later sibling under 2, so the
    // climb goes on to 2, whose next sibling under 1 is 5.
    std::int32_t sibling = first_child(parent(at), at);
    if (sibling != -1) return sibling;
  }
  return -1;
}

std::int32_t archive_view::before_in_thread(std::int32_t n) const {
  std::int32_t start = thread_start(n);
  if (start == -1 || start == n) return -1;
  std::int32_t up = parent(n);
  std::int32_t at = last_child(up, n);
  // Without an earlier sibling the parent itself comes directly before n. Otherwise, with 2 and 5
  // answering 1 and 3 answering 2, the message before 5 is 3, the deepest last reply under 2.
  if (at == -1) return up;
  // The last message of the earlier sibling's replies, depth first.
  for (std::int32_t deeper = last_child(at, INT32_MAX); deeper != -1;
       deeper = last_child(at, INT32_MAX))
    at = deeper;
  return at;
}

// Lists a thread depth first, each message ahead of its replies. REQUIRES: start is not on a ring,
// since visited messages are not recorded and the walk would not end.
std::vector<std::int32_t> archive_view::thread_members(std::int32_t start) const {
  std::vector<std::int32_t> members;
  // Replies are pushed last first, so the lowest is walked next.
  std::vector<std::int32_t> stack{start};
  while (!stack.empty()) {
    std::int32_t at = stack.back();
    stack.pop_back();
    members.push_back(at);
    std::vector<reply_link> replies = replies_of(at);
    for (auto reply = replies.rbegin(); reply != replies.rend(); ++reply)
      stack.push_back(reply->frommsgnum);
  }
  return members;
}
