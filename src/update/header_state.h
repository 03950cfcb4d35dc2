// The header state file of an archive: the header fields of its pages kept
// in one file, so that an update run need not open every page.
//
// Every run that writes pages leaves the file "headers.state" in the
// archive directory, published whole after the pages, patches and indexes.
// It is a cache that is never trusted blindly: each page is listed with its
// identity (size, modification time, inode) as it was when its fields were
// taken (mode and owners too), and an update run takes a page's fields from it only while the
// page still has that identity and is older than the state file itself (a
// page changed within the same clock tick as the state file was written
// can carry the same time as before: it is read again). A page that the
// file does not list is read.
//
// Format, version 1 (numbers in decimal, separated by one blank):
//   "corvane header state 1\n"
//   per page, in ascending page number:
//     "<n> <size> <mtime_ns> <inode> <mode> <uid> <gid> <l1> ... <l7>\n",
//     then the seven values received, sent, name, email, subject, id,
//     inreplyto as reading the page gives them, each written with "<",
//     ">" and "&" escaped as in the pages (so the file holds no markup),
//     of lengths l1 to l7 as written, back to back, then "\n";
//   "end <pages> <checksum>\n", the checksum (16 hex digits, see
//     state_checksum) taken over every byte before this line.
// A file that deviates from this in any way counts as missing.
#ifndef CORVANE_UPDATE_HEADER_STATE_H
#define CORVANE_UPDATE_HEADER_STATE_H

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive_dir/file_checksum.h"
#include "archive_dir/output_file.h"
#include "store/store.h"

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

// The first line of a state file of the version written here.
constexpr std::string_view header_state_version_line = "corvane header state 1\n";

// A state file as read at the start of an update run.
class header_state {
 public:
  // Reads the state file of `dir`. Missing, cut short, damaged or of
  // another version, it gives a state that lists no page.
  static header_state load(const std::string& dir);

  // The fields of page `n` when the state lists it with `identity` and the
  // page's modification time is older than the state file's; else nullopt.
  std::optional<message_fields> fields(std::int32_t n, const file_identity& identity) const;

  // The number of pages the state lists.
  std::size_t size() const { return entries_.size(); }

 private:
  struct entry {
    std::int32_t number;
    file_identity identity;
    std::size_t offset;  // of the first value in text_
    std::uint16_t lengths[header_field_count];
  };

  // Parses the text; false when it does not follow the format.
  bool parse();

  std::string text_;
  std::vector<entry> entries_;  // ascending number
  std::int64_t written_ns_ = 0;  // the state file's modification time
};

// A state file being written. Entries are added in ascending page number;
// the text goes out to an unnamed file as it grows, so a million pages do
// not stay in memory.
class header_state_writer {
 public:
  // Starts the state file of `dir`. Ends the run like output_file when it
  // cannot.
  explicit header_state_writer(const std::string& dir);

  // Lists page `n` with its identity and fields. A page whose identity is
  // unknown (inode 0) is left out, so it is read next time.
  // REQUIRES: n is above every number added before.
  void add(std::int32_t n, const file_identity& identity, const message_fields& fields);

  // Lists pages 0 to identities.size() - 1 with the fields the store holds
  // for them.
  void add_stored(std::span<const file_identity> identities);

  // Publishes the file whole in place of any earlier one.
  void publish();

 private:
  // Writes out the whole 8-byte words of the pending text.
  void flush_words();

  output_file file_;
  std::string pending_;
  std::string values_;  // the escaped values of the page being added
  std::uint64_t checksum_;
  std::size_t pages_ = 0;
};

#endif
