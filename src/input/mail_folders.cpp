/*
 * Works out what kind of mail a folder holds and puts its files in reading order. read_folder
 * tries the Maildir layout first and leaves it to read_maildir, which sorts by delivery time;
 * otherwise one pass over the entries rules out the mailbox and MH kinds, and natural_less orders
 * what is left. Listings come from entries_of, whose stat results give the file types and the
 * fallback times. No state is kept between calls.
 */
#include "input/mail_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "input/compressed_input.h"
#include "mime/utf8_text.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The empty case needs its own test, since all_of holds for an empty range: ".host" would
// otherwise count as a time.
bool all_digits(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), is_digit);
}

// An entry of a folder: its name and what stat says of it.
struct folder_entry {
  std::string name;
  bool is_folder = false;
  bool is_file = false;
  std::int64_t modified = 0;
};

// The entries of `path` but "." and ".."; nullopt when it cannot be read.
std::optional<std::vector<folder_entry>> entries_of(const std::string& path) {
  DIR* folder = ::opendir(path.c_str());
  if (folder == nullptr) return std::nullopt;
  std::vector<folder_entry> entries;
  while (const dirent* entry = ::readdir(folder)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status;
    // stat follows symbolic links, so a link to a file counts as a file; a dangling link is left
    // out without failing the folder.
    if (::stat((path + "/" + name).c_str(), &status) != 0) continue;
    entries.push_back({name, S_ISDIR(status.st_mode), S_ISREG(status.st_mode),
                       static_cast<std::int64_t>(status.st_mtime)});
  }
  ::closedir(folder);
  return entries;
}

bool is_folder(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Whether the file at `path` begins as a mailbox does: empty, compressed,
// or with a "From " line (a byte-order mark before it allowed).
bool looks_like_mailbox(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Enough for the longest test: a mark of 3 bytes and "From " make 8, and compression_of needs 6.
  char head[16];
  ssize_t got = ::read(fd, head, sizeof head);
  ::close(fd);
  if (got < 0) return false;
  std::string_view start(head, static_cast<std::size_t>(got));
  if (start.empty() || compression_of(start) != compression::none) return true;
  if (start.starts_with(byte_order_mark)) start.remove_prefix(byte_order_mark.size());
  return start.starts_with("From ");
}

// names[i] belongs to files[i]. Only `files` is reordered, so the two no longer match afterwards.
void sort_by_time(std::vector<folder_file>& files, std::vector<std::string>& names) {
  std::vector<std::size_t> order(files.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (files[a].time != files[b].time) return files[a].time < files[b].time;
    // Names, not paths: a path would put all of cur/ before new/ on equal times.
    return names[a] < names[b];
  });
  std::vector<folder_file> sorted;
  for (std::size_t i : order) sorted.push_back(std::move(files[i]));
  files = std::move(sorted);
}

std::optional<folder_contents> read_maildir(const std::string& path) {
  std::vector<folder_file> files;
  std::vector<std::string> names;
  for (const char* sub : {"cur", "new"}) {
    std::string folder = path + "/" + sub;
    std::optional<std::vector<folder_entry>> entries = entries_of(folder);
    // Either folder failing fails the whole, so that half a Maildir is never taken for all of it.
    if (!entries) return std::nullopt;
    for (const folder_entry& entry : *entries) {
      if (!entry.is_file || entry.name.starts_with(".")) continue;
      files.push_back({folder + "/" + entry.name, maildir_time(entry.name).value_or(entry.modified)});
      names.push_back(entry.name);
    }
  }
  sort_by_time(files, names);
  return folder_contents{folder_kind::maildir, std::move(files)};
}

// MH keeps state in dot files and marks removed messages with "," or "#".
bool skipped_in_mh(std::string_view name) {
  return name.starts_with(".") || name.starts_with(",") || name.starts_with("#");
}

}  // namespace

// Example: "file2" and "file10" agree up to the digits, then "2" has fewer digits than "10" and
// sorts first.
bool natural_less(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      std::size_t a_end = i;
      std::size_t b_end = j;
      while (a_end < a.size() && is_digit(a[a_end])) ++a_end;
      while (b_end < b.size() && is_digit(b[b_end])) ++b_end;
      // Leading zeros count for nothing; then the longer number is larger.
      std::string_view x = a.substr(i, a_end - i);
      std::string_view y = b.substr(j, b_end - j);
      // For a run of zeros find_first_not_of gives npos; min turns that into the whole length, so
      // "0" and "00" both become empty and equal.
      x.remove_prefix(std::min(x.find_first_not_of('0'), x.size()));
      y.remove_prefix(std::min(y.find_first_not_of('0'), y.size()));
      // Comparing lengths, then digits, needs no conversion, so no run is too long.
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
      i = a_end;
      j = b_end;
      continue;
    }
    // Unsigned, so bytes above 0x7F sort after ASCII whatever the sign of char.
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  // One ran out: the shorter rest sorts first; equal names by their bytes.
  if (i == a.size() && j < b.size()) return true;
  if (j == b.size() && i < a.size()) return false;
  return a < b;
}

std::optional<std::int64_t> maildir_time(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || !all_digits(name.substr(0, dot))) return std::nullopt;
  constexpr std::size_t max_digits = 15;  // far beyond any real time, far below overflow
  // Too long a number gives nullopt, and read_maildir then uses the modification time.
  if (dot > max_digits) return std::nullopt;
  std::int64_t seconds = 0;
  for (char c : name.substr(0, dot)) seconds = seconds * 10 + (c - '0');
  return seconds;
}

std::optional<folder_contents> read_folder(const std::string& path) {
  if (is_folder(path + "/cur") && is_folder(path + "/new")) return read_maildir(path);
  std::optional<std::vector<folder_entry>> entries = entries_of(path);
  if (!entries) return std::nullopt;
  bool has_sequences = false;
  // Both flags start true and can only fall. A folder may pass both, as with empty files "1" and
  // "2"; the mailbox kind is then chosen unless .mh_sequences is there.
  bool all_mailboxes = true;
  bool all_numbered = true;
  std::vector<const folder_entry*> files;
  for (const folder_entry& entry : *entries) {
    // Must come before the skip below, which drops names with a dot.
    if (entry.name == ".mh_sequences") has_sequences = true;
    if (!entry.is_file || entry.name.starts_with(".")) continue;
    // Points into `entries`, which must not change from here on.
    files.push_back(&entry);
    if (all_mailboxes && !looks_like_mailbox(path + "/" + entry.name)) all_mailboxes = false;
    if (!skipped_in_mh(entry.name) && !all_digits(entry.name)) all_numbered = false;
  }
  if (files.empty()) return std::nullopt;
  folder_contents contents;
  if (all_mailboxes && !has_sequences) {
    contents.kind = folder_kind::mailboxes;
    std::sort(files.begin(), files.end(),
              [](const folder_entry* a, const folder_entry* b) { return natural_less(a->name, b->name); });
  } else if (all_numbered) {
    contents.kind = folder_kind::mh;
    // Only now: for the mailbox kind, names with "," or "#" are read like the others.
    std::erase_if(files, [](const folder_entry* entry) { return skipped_in_mh(entry->name); });
    // Checked again, as a folder holding just ",5" has nothing left.
    if (files.empty()) return std::nullopt;
    std::sort(files.begin(), files.end(), [](const folder_entry* a, const folder_entry* b) {
      return natural_less(a->name, b->name);
    });
  } else {
    return std::nullopt;
  }
  for (const folder_entry* entry : files)
    contents.files.push_back({path + "/" + entry->name, entry->modified});
  return contents;
}
