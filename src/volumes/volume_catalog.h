// The list of volumes of a volume archive and the volume of each message,
// kept beside the pages so that an update run reads only what it changes.
//
// "volumes.state" (text) holds the period the archive is built with and one
// line per volume in the order of the volume list:
//   "corvane volumes 1\n"
//   "period <period>\n"           the volume setting: year, quarter, ...
//   "next <id>\n"                 the id the next new volume gets
//   "<id> <count> <oldest> <newest> <name>\n"   per volume
//   "end <volumes> <checksum>\n"  16 hex digits of state_checksum of the
//                                 text before this line
// "volumes.map" (binary) holds for message n, at byte 4n, the id of its
// volume (32 bits, little-endian); only the first (sum of counts) entries
// count. Each volume's folder holds its table, "volume.state" (see
// volume_table.h).
#ifndef CORVANE_VOLUMES_VOLUME_CATALOG_H
#define CORVANE_VOLUMES_VOLUME_CATALOG_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr std::string_view volume_catalog_name = "volumes.state";
constexpr std::string_view volume_map_name = "volumes.map";
constexpr std::string_view volume_table_name = "volume.state";

struct volume_entry {
  std::uint32_t id = 0;
  std::string name;         // its folder
  std::int64_t count = 0;   // messages
  std::int64_t oldest = 0;  // date numbers as its date index shows them
  std::int64_t newest = 0;
};

struct volume_catalog {
  std::string period;
  std::uint32_t next_id = 0;
  std::vector<volume_entry> volumes;

  // The number of messages of every volume together.
  std::int64_t messages() const;
  // The volume named `name`, or nullptr.
  volume_entry* find(std::string_view name);
  // Puts the volumes in list order: oldest first, "undated" last.
  void sort();
};

// The catalog of `dir`; nullopt when the file is missing, damaged or of
// another version.
std::optional<volume_catalog> load_volume_catalog(const std::string& dir);

// Writes the catalog of `dir` whole in place of any earlier one.
void publish_volume_catalog(const std::string& dir, const volume_catalog& catalog);

// The text of the catalog file.
std::string volume_catalog_text(const volume_catalog& catalog);

// Writes the map of `dir` whole: entry n is ids[n].
void publish_volume_map(const std::string& dir, const std::vector<std::uint32_t>& ids);

// Sets entry n of the map of `dir` to `id` in place; bytes behind the
// catalog's count are not read, so a run that dies before it publishes
// its catalog leaves the map as good as it was. Ends the run with
// "Couldn't write \"%s\"." when it cannot.
void set_volume_map_entry(const std::string& dir, std::int32_t n, std::uint32_t id);

// The volume id of message n from the map's bytes, or nullopt.
std::optional<std::uint32_t> volume_map_entry(std::string_view map, std::int32_t n);

#endif
