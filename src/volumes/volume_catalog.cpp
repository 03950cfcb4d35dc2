/*
 * Converts the volume catalog to text and back, and reads and writes the map that gives each
 * message its volume. A catalog loads only when its version line, its parsed lines and its last
 * line agree; the last line is computed anew from the parsed volume count and the bytes before it.
 * Whole files go out through publish_file, while a single map entry is written in place.
 */
#include "volumes/volume_catalog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "archive_dir/file_checksum.h"
#include "archive_dir/files.h"
#include "archive_dir/mapped_file.h"
#include "archive_dir/output_file.h"
#include "dates/volume_period.h"
#include "settings/settings.h"

namespace {

constexpr std::string_view catalog_version_line = "corvane volumes 1\n";
constexpr std::size_t map_entry = 4;

std::string checksum_line(std::size_t volumes, std::string_view text) {
  char line[64];
  std::snprintf(line, sizeof line, "end %zu %016" PRIx64 "\n", volumes, state_checksum(text));
  return line;
}

// Reads the lines after the version line; false on anything unexpected.
bool parse_catalog(std::string_view body, volume_catalog& catalog) {
  std::istringstream in{std::string(body)};
  std::string word;
  // An empty period fails here: >> skips the newline and takes "next" as the period, so the
  // following word is the number and not "next".
  if (!(in >> word) || word != "period" || !(in >> catalog.period)) return false;
  if (!(in >> word) || word != "next" || !(in >> catalog.next_id)) return false;
  // The newline behind the id is still unread; left there, getline would return an empty first
  // line and the catalog would be refused.
  in.get();
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    volume_entry entry;
    if (!(fields >> entry.id >> entry.count >> entry.oldest >> entry.newest >> entry.name))
      return false;
    // The name serves as a folder, so it must be a single path component: no slash, and no leading
    // dot as in "..".
    if (entry.name.empty() || entry.name.find('/') != std::string::npos || entry.name[0] == '.')
      return false;
    catalog.volumes.push_back(std::move(entry));
  }
  return true;
}

}  // namespace

std::int64_t volume_catalog::messages() const {
  std::int64_t total = 0;
  for (const volume_entry& v : volumes) total += v.count;
  return total;
}

volume_entry* volume_catalog::find(std::string_view name) {
  for (volume_entry& v : volumes)
    if (v.name == name) return &v;
  return nullptr;
}

void volume_catalog::sort() {
  std::stable_sort(volumes.begin(), volumes.end(), [](const volume_entry& a, const volume_entry& b) {
    bool a_undated = a.name == undated_volume, b_undated = b.name == undated_volume;
    // When just one of the two is undated, a goes first exactly if b is the undated one.
    if (a_undated != b_undated) return b_undated;
    return a.oldest < b.oldest;
  });
}

std::string volume_catalog_text(const volume_catalog& catalog) {
  std::string text(catalog_version_line);
  text += "period " + catalog.period + "\nnext " + std::to_string(catalog.next_id) + "\n";
  for (const volume_entry& v : catalog.volumes) {
    // The order of the fields must match the extractions in parse_catalog.
    text += std::to_string(v.id) + " " + std::to_string(v.count) + " " + std::to_string(v.oldest) +
            " " + std::to_string(v.newest) + " " + v.name + "\n";
  }
  return text + checksum_line(catalog.volumes.size(), text);
}

std::optional<volume_catalog> load_volume_catalog(const std::string& dir) {
  mapped_file file(path_in_dir(dir, std::string(volume_catalog_name)));
  std::string_view text = file.bytes();
  if (!file.open() || !text.starts_with(catalog_version_line) || !text.ends_with('\n'))
    return std::nullopt;
  // The search starts before the final newline and so finds the one that ends the line before the
  // last: in "a\nend\n" (6 bytes) it starts at 4, finds 1, and the last line begins at 2. A text
  // of one line gives npos + 1, which is 0.
  std::size_t trailer = text.rfind('\n', text.size() - 2) + 1;
  if (trailer == 0) return std::nullopt;
  volume_catalog catalog;
  std::string_view body = text.substr(0, trailer);
  if (!parse_catalog(body.substr(catalog_version_line.size()), catalog)) return std::nullopt;
  if (text.substr(trailer) != checksum_line(catalog.volumes.size(), body)) return std::nullopt;
  return catalog;
}

void publish_volume_catalog(const std::string& dir, const volume_catalog& catalog) {
  publish_file(path_in_dir(dir, std::string(volume_catalog_name)), volume_catalog_text(catalog));
}

void publish_volume_map(const std::string& dir, const std::vector<std::uint32_t>& ids) {
  std::string bytes(ids.size() * map_entry, '\0');
  for (std::size_t n = 0; n < ids.size(); ++n)
    for (std::size_t k = 0; k < map_entry; ++k)
      bytes[n * map_entry + k] = static_cast<char>((ids[n] >> (8 * k)) & 0xff);
  publish_file(path_in_dir(dir, std::string(volume_map_name)), bytes);
}

void set_volume_map_entry(const std::string& dir, std::int32_t n, std::uint32_t id) {
  std::string path = path_in_dir(dir, std::string(volume_map_name));
  unsigned char bytes[map_entry];
  for (std::size_t k = 0; k < map_entry; ++k) bytes[k] = static_cast<unsigned char>(id >> (8 * k));
  // There is no O_TRUNC, since the entries of all other messages must stay as they are.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC,
                  static_cast<mode_t>(settings.filemode));
  bool written = fd >= 0 && ::pwrite(fd, bytes, map_entry, static_cast<off_t>(n) * map_entry) ==
                                static_cast<ssize_t>(map_entry);
  // An error can show up only at close, so it counts as a failed write too.
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) fatal_error(format_text("Couldn't write \"%s\".", path.c_str()));
}

std::optional<std::uint32_t> volume_map_entry(std::string_view map, std::int32_t n) {
  // The whole entry must lie inside the map: n = 2 needs 12 bytes. Negative numbers are refused
  // before the cast would make them huge.
  if (n < 0 || (static_cast<std::size_t>(n) + 1) * map_entry > map.size()) return std::nullopt;
  std::uint32_t id = 0;
  for (std::size_t k = 0; k < map_entry; ++k)
    id |= static_cast<std::uint32_t>(static_cast<unsigned char>(map[n * map_entry + k])) << (8 * k);
  return id;
}
