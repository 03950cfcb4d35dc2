// The header state file of an archive without volumes: the header fields
// of its pages kept in one file, so that an update run need not open every
// page.
//
// Every run that writes pages leaves the file "headers.state" in the
// archive directory, published whole after the pages, patches and indexes.
// It is a cache that is never trusted blindly: each page is listed with its
// identity (size, modification time, inode, mode and owners) as it was when
// its fields were taken, and an update run takes a page's fields from it
// only while the page still has that identity and is older than the state
// file itself (a page changed within the same clock tick as the state file
// was written can carry the same time as before: it is read again). A page
// that the file does not list is read.
//
// The file is a volume table (volumes/volume_table.h), the format each
// volume of a volume archive keeps its pages in, here of the one volume
// that is the whole archive; it has no lookup sections, since it is read
// whole. Values are as reading the page gives them: received, sent, name,
// email, subject, id, inreplyto. A file that is not such a table (damaged,
// cut short, of another version, or the text file of earlier versions)
// counts as missing.
#ifndef CORVANE_UPDATE_HEADER_STATE_H
#define CORVANE_UPDATE_HEADER_STATE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "archive_dir/mapped_file.h"
#include "archive_dir/output_file.h"
#include "store/store.h"
#include "volumes/volume_table.h"
#include "volumes/volume_table_writer.h"

// The file name of the state file in the archive directory.
constexpr std::string_view header_state_name = "headers.state";

// The number of header values listed per page.
constexpr std::size_t header_field_count = 7;

// The header values in the order of a page's header lines, and the bound
// the store cuts each to.
inline constexpr std::string message_fields::*header_field_members[header_field_count] = {
    &message_fields::fromdate, &message_fields::date,    &message_fields::name,
    &message_fields::email,    &message_fields::subject, &message_fields::msgid,
    &message_fields::inreplyto};
inline constexpr std::size_t header_field_bounds[header_field_count] = {
    max_fromdate, max_date, max_name, max_email, max_subject, max_msgid, max_inreplyto};

// The first bytes of a state file of the version written here.
constexpr std::string_view header_state_version_line = volume_table_layout::table_magic;

// A state file as read at the start of an update run.
class header_state {
 public:
  // Reads the state file of `dir`. Missing, cut short, damaged or of
  // another version, it gives a state that lists no page.
  static header_state load(const std::string& dir);
  // Reads the table at `path` the same way: any volume table, whose pages
  // are then checked as those of the state file are.
  static header_state load_table(const std::string& path);

  // The fields of page `n` when the state lists it with `identity` and the
  // page's modification time is older than the state file's; else nullopt.
  std::optional<message_fields> fields(std::int32_t n, const file_identity& identity) const;

  // The number of pages the state lists.
  std::size_t size() const { return table_ ? table_->size() : 0; }

  // The table read, or nullptr when there is none.
  const volume_table* table() const { return table_ ? &*table_ : nullptr; }

 private:
  std::shared_ptr<const mapped_file> file_;
  std::optional<volume_table> table_;  // in file_'s bytes
  std::int64_t written_ns_ = 0;       // the state file's modification time
};

// A state file being written. Entries are added in ascending page number.
class header_state_writer {
 public:
  // Starts the state file of `dir`. Ends the run like output_file when it
  // cannot.
  explicit header_state_writer(const std::string& dir);

  // Lists page `n` with its identity and fields: fields of its own, or
  // fields the caller keeps until publish(). A page whose identity is
  // unknown (inode 0) is left out, so it is read next time.
  // REQUIRES: n is above every number added before.
  void add(std::int32_t n, const file_identity& identity, message_fields fields);
  void add(std::int32_t n, const file_identity& identity, const message_fields* kept);

  // Lists pages 0 to identities.size() - 1 with the fields the store holds
  // for them.
  void add_stored(std::span<const file_identity> identities);

  // Publishes the file whole in place of any earlier one.
  void publish() { table_.publish(); }

 private:
  volume_table_writer table_;
};

#endif
