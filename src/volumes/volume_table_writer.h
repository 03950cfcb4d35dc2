// Writing a volume table (see volume_table.h) without its lookup sections
// straight to a file, for a table that is read whole and never searched in
// place: the messages of an archive without volumes.
//
// Only the identity of each member and where its fields are is held until
// the file is published; fields the caller keeps are not copied.
#ifndef CORVANE_VOLUMES_VOLUME_TABLE_WRITER_H
#define CORVANE_VOLUMES_VOLUME_TABLE_WRITER_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "archive_dir/output_file.h"
#include "store/store.h"

class volume_table_writer {
 public:
  // Starts the table file `path`. Ends the run like output_file when it
  // cannot.
  explicit volume_table_writer(std::string path);

  // Adds a member whose fields the caller keeps until publish().
  // REQUIRES: `number` is above every number added before.
  void add(std::int32_t number, const file_identity& identity, const message_fields* fields);
  // Adds a member with fields of its own.
  // REQUIRES: as above.
  void add(std::int32_t number, const file_identity& identity, message_fields fields);

  std::size_t size() const { return members_.size(); }

  // Writes the table and publishes it whole in place of any earlier file.
  void publish();

 private:
  struct member {
    std::int32_t number;
    file_identity identity;
    const message_fields* fields;
  };

  // Writes out the whole 8-byte words of the pending bytes, mixing them
  // into the checksum.
  void flush_words();

  output_file file_;
  std::vector<member> members_;
  std::deque<message_fields> owned_;
  std::string pending_;
  std::uint64_t checksum_;
};

#endif
