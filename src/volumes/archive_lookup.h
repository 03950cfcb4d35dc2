// What an update run asks of the whole archive about the messages around a
// new one: the fields of a message, which message a reference finds, the
// replies of a message and its neighbours in the thread order. Two kinds
// answer it: the store, when it holds every message of the archive (an
// archive without volumes), and a view over the tables of every volume
// (archive_view.h). Both give the answers the store gives over all
// messages.
#ifndef CORVANE_VOLUMES_ARCHIVE_LOOKUP_H
#define CORVANE_VOLUMES_ARCHIVE_LOOKUP_H

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "store/store.h"

class archive_lookup {
 public:
  virtual ~archive_lookup() = default;

  // The fields of message n, or nullopt when the archive has no message n.
  virtual std::optional<message_fields> fields(std::int32_t n) const = 0;

  // find_message over every message of the archive.
  virtual std::int32_t find(std::string_view reference, bool& maybe) const = 0;

  // The replies of message x, ascending, as the store's replies_of gives
  // them.
  virtual std::vector<reply_link> replies_of(std::int32_t x) const = 0;

  // The message after / before n in the thread order, or -1, as the store's
  // next_in_thread and before_in_thread give them.
  virtual std::int32_t next_in_thread(std::int32_t n) const = 0;
  virtual std::int32_t before_in_thread(std::int32_t n) const = 0;
};

// The lookup of a store that holds every message of the archive, read and
// threaded.
class store_lookup final : public archive_lookup {
 public:
  std::optional<message_fields> fields(std::int32_t n) const override;
  std::int32_t find(std::string_view reference, bool& maybe) const override;
  std::vector<reply_link> replies_of(std::int32_t x) const override;
  std::int32_t next_in_thread(std::int32_t n) const override;
  std::int32_t before_in_thread(std::int32_t n) const override;
};

#endif
