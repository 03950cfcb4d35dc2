// The messages of one volume and what its four indexes need: the orders by
// date, subject and author, and the replies within the volume. A message's
// parent is the one the whole archive's threading gives it: a parent in the
// same volume puts the reply under it; a parent in another volume, or none,
// makes the message start a thread of its own in this volume.
//
// The orders are those the store gives for the same messages: by date
// oldest first (equal seconds: lower number first), exactly reversed with
// `reverse`; by subject without reply prefixes and by author ascending
// without regard to the case of ASCII letters, equal keys later number
// first. A separator date that cannot be read sorts as the run's now.
#ifndef CORVANE_VOLUMES_VOLUME_MESSAGES_H
#define CORVANE_VOLUMES_VOLUME_MESSAGES_H

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/store.h"
#include "volumes/volume_table.h"

// The message that message n answers in the whole archive, or -1; sets
// `maybe` when it was found by subject only.
using parent_lookup = std::function<std::int32_t(std::int32_t n, bool& maybe)>;

class volume_messages {
 public:
  // The volume holds no replies until link_replies is called.
  // REQUIRES: members in ascending number, no number twice.
  volume_messages(std::vector<volume_member> members, bool reverse);
  volume_messages(const volume_messages&) = delete;
  volume_messages& operator=(const volume_messages&) = delete;

  const std::vector<volume_member>& members() const { return members_; }

  // Records the identity of message n's page (published after the volume
  // was made) in the table, in place; orders and replies stay.
  // REQUIRES: n is a member.
  void set_identity(std::int32_t n, const file_identity& identity);

  // The volume's table (see volume_table.h) and its bytes.
  const std::string& table_bytes() const { return bytes_; }
  const volume_table& table() const { return *table_; }

  const std::vector<const sort_node*>& by_date() const { return by_date_; }
  const std::vector<const sort_node*>& by_subject() const { return by_subject_; }
  const std::vector<const sort_node*>& by_author() const { return by_author_; }

  // Links each member under the parent `parent_of` gives it, when that
  // parent is a member too; replaces the links of an earlier call.
  void link_replies(const parent_lookup& parent_of);

  // The replies of message n within the volume, ascending.
  std::span<const reply_link> replies_of(std::int32_t n) const;
  // True when message n answers a message of the volume.
  bool is_reply(std::int32_t n) const;
  // The fields of message n, or nullptr when it is not in the volume.
  const message_fields* fields_of(std::int32_t n) const;

  // The oldest and newest date numbers as the date index shows them.
  std::int64_t oldest_seconds() const { return oldest_; }
  std::int64_t newest_seconds() const { return newest_; }

 private:
  // The index of message n in members_, or nullopt.
  std::optional<std::size_t> index_of(std::int32_t n) const;
  void sort_orders(bool reverse);

  std::vector<volume_member> members_;
  std::string bytes_;
  std::optional<volume_table> table_;
  std::deque<sort_node> date_nodes_, subject_nodes_, author_nodes_;
  std::deque<std::string> subject_keys_;
  std::vector<const sort_node*> by_date_, by_subject_, by_author_;
  std::vector<reply_link> replies_;                // by answered message, then number
  std::vector<std::uint8_t> replying_;             // by member index
  std::int64_t oldest_ = 0;
  std::int64_t newest_ = 0;
};

// The date number a message sorts by: its separator date, or the run's now
// when that cannot be read.
std::int64_t sorting_seconds(const message_fields& fields);

#endif
