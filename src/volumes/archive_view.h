// The whole archive as an update run of a volume archive sees it: the
// tables of every volume, searched in place, instead of a store that holds
// every message.
//
// It answers what the page of a new message and the links patched into
// older pages need, exactly as the store answers it over all messages:
// finding a reference, the replies of a message, and its neighbours in the
// thread order. Replies are not stored anywhere: a message's parent is
// always found anew from its reference, since a new message can become the
// parent of older ones (see find_message: the highest number wins a pass).
// Answers are remembered for the life of the view.
#ifndef CORVANE_VOLUMES_ARCHIVE_VIEW_H
#define CORVANE_VOLUMES_ARCHIVE_VIEW_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/store.h"
#include "volumes/archive_lookup.h"
#include "volumes/volume_table.h"

class archive_view final : public archive_lookup {
 public:
  // `tables` holds every volume's table; `table_of(n)` gives the index in
  // `tables` of the table that holds message n, or -1 when none does.
  archive_view(std::vector<volume_table> tables, std::function<int(std::int32_t)> table_of);

  // The fields of message n, or nullopt when no table holds it.
  std::optional<message_fields> fields(std::int32_t n) const override;

  // find_message over every message of every table.
  std::int32_t find(std::string_view reference, bool& maybe) const override;

  // The message that n answers (find of its reference), or -1; `maybe` as
  // find sets it.
  std::int32_t parent(std::int32_t n, bool& maybe) const;

  // The replies of message x: every message whose parent is x, ascending,
  // as the store's replies_of gives them.
  std::vector<reply_link> replies_of(std::int32_t x) const override;

  // The message after / before n in the thread order, or -1, as the
  // store's next_in_thread and before_in_thread give them.
  std::int32_t next_in_thread(std::int32_t n) const override;
  std::int32_t before_in_thread(std::int32_t n) const override;

  // The first message of n's thread (n itself when it answers nothing), or
  // -1 when n is in no thread (it answers itself or is in a ring).
  std::int32_t thread_start(std::int32_t n) const;

  // The messages of the thread whose first message is `start`, in thread
  // order: each followed by its replies depth first.
  // REQUIRES: thread_start(start) == start.
  std::vector<std::int32_t> thread_members(std::int32_t start) const;

 private:
  // The messages that may answer x (every one that does, perhaps more),
  // ascending, without repeats.
  std::vector<std::int32_t> candidates(std::int32_t x) const;
  std::int32_t parent(std::int32_t n) const;
  // The first (or, with `last`, the last) message answering x among the
  // candidates above `above` (below `below`); -1 when none.
  std::int32_t first_child(std::int32_t x, std::int32_t above) const;
  std::int32_t last_child(std::int32_t x, std::int32_t below) const;

  std::vector<volume_table> tables_;
  std::function<int(std::int32_t)> table_of_;
  struct found_parent {
    std::int32_t number;
    bool maybe;
  };
  mutable std::unordered_map<std::int32_t, found_parent> parents_;
  mutable std::unordered_map<std::int32_t, std::vector<std::int32_t>> candidates_;
};

#endif
