#include "update/header_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "archive_dir/file_checksum.h"
#include "archive_dir/files.h"
#include "page_format/escape.h"
#include "update/comment_values.h"
#include "update/page_text.h"

namespace {

// Pending text is written out once it holds this much.
constexpr std::size_t flush_threshold = std::size_t{1} << 20;
constexpr std::string_view end_word = "end ";
constexpr int checksum_digits = 16;
// An escaped value is at most this many times as long as the value.
constexpr std::size_t escape_growth = 5;
// Room for the numbers line of one page: fourteen numbers of at most 20
// digits and their separators.
constexpr std::size_t line_room = 14 * 21;

// Reads one number and the blank or line end behind it from `text` at
// `at`; false when there is none or another character follows.
template <typename number>
bool read_number(std::string_view text, std::size_t& at, number& value, char behind) {
  const char* begin = text.data() + at;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc{} || stop == begin || stop == end || *stop != behind) return false;
  at = static_cast<std::size_t>(stop - text.data()) + 1;
  return true;
}

// The whole text of the file `path` and its modification time; false when
// it cannot be read.
// (Taken before the text, a time that does not belong to it can only be
// older, which makes more pages count as changed, never fewer.)
bool read_state_file(const std::string& path, std::string& text, std::int64_t& written_ns) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  written_ns = identity_of(status).mtime_ns;
  std::optional<std::string> whole = read_whole_file(path);
  if (!whole) return false;
  text = std::move(*whole);
  return true;
}

}  // namespace

header_state header_state::load(const std::string& dir) {
  header_state state;
  std::string path = path_in_dir(dir, std::string(header_state_name));
  if (!read_state_file(path, state.text_, state.written_ns_) || !state.parse()) {
    state.text_.clear();
    state.entries_.clear();
  }
  return state;
}

bool header_state::parse() {
  std::string_view text(text_);
  if (!text.starts_with(header_state_version_line) || !text.ends_with('\n')) return false;
  std::size_t trailer = text.rfind('\n', text.size() - 2);
  if (trailer == std::string_view::npos) return false;
  ++trailer;
  std::size_t at = trailer;
  if (text.substr(at, end_word.size()) != end_word) return false;
  at += end_word.size();
  std::size_t pages = 0;
  std::uint64_t checksum = 0;
  if (!read_number(text, at, pages, ' ')) return false;
  std::string_view digits = text.substr(at, text.size() - at - 1);
  if (digits.size() != checksum_digits) return false;
  auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), checksum, 16);
  if (error != std::errc{} || stop != digits.data() + digits.size()) return false;
  if (state_checksum(text.substr(0, trailer)) != checksum) return false;

  // Every listed page takes more than this many bytes, so a count the
  // text cannot hold reserves no more than the text could.
  constexpr std::size_t least_entry_bytes = 32;
  entries_.reserve(std::min(pages, text.size() / least_entry_bytes));
  at = header_state_version_line.size();
  std::int32_t previous = -1;
  while (at < trailer) {
    entry e;
    if (!read_number(text, at, e.number, ' ') || e.number <= previous) return false;
    if (!read_number(text, at, e.identity.size, ' ') ||
        !read_number(text, at, e.identity.mtime_ns, ' ') ||
        !read_number(text, at, e.identity.inode, ' ') ||
        !read_number(text, at, e.identity.mode, ' ') ||
        !read_number(text, at, e.identity.uid, ' ') || !read_number(text, at, e.identity.gid, ' '))
      return false;
    std::size_t total = 0;
    for (std::size_t k = 0; k < header_field_count; ++k) {
      std::size_t length = 0;
      if (!read_number(text, at, length, k + 1 < header_field_count ? ' ' : '\n')) return false;
      if (length > header_field_bounds[k] * escape_growth) return false;
      e.lengths[k] = static_cast<std::uint16_t>(length);
      total += length;
    }
    e.offset = at;
    at += total;
    if (at >= trailer || text[at] != '\n') return false;
    ++at;
    previous = e.number;
    entries_.push_back(e);
  }
  return at == trailer && entries_.size() == pages;
}

std::optional<message_fields> header_state::fields(std::int32_t n,
                                                   const file_identity& identity) const {
  auto found = std::lower_bound(entries_.begin(), entries_.end(), n,
                                [](const entry& e, std::int32_t number) { return e.number < number; });
  if (identity.inode == 0 || found == entries_.end() || found->number != n) return std::nullopt;
  if (found->identity != identity || identity.mtime_ns >= written_ns_) return std::nullopt;
  message_fields fields;
  std::size_t at = found->offset;
  for (std::size_t k = 0; k < header_field_count; ++k) {
    std::string& value = fields.*header_field_members[k];
    value = unescape_html(std::string_view(text_).substr(at, found->lengths[k]));
    // A value no page can give: the page is read instead.
    if (value.size() > header_field_bounds[k]) return std::nullopt;
    at += found->lengths[k];
  }
  return fields;
}

header_state_writer::header_state_writer(const std::string& dir)
    : file_(path_in_dir(dir, std::string(header_state_name))), checksum_(checksum_seed) {
  pending_ = header_state_version_line;
}

void header_state_writer::add(std::int32_t n, const file_identity& identity,
                              const message_fields& fields) {
  if (identity.inode == 0) return;
  char line[line_room];
  char* end = line + sizeof line;
  char* at = line;
  // Numbers stop one byte short of the end, so the byte behind each always
  // has room (line_room is far more than the numbers need).
  auto put = [&](auto value, char behind) {
    at = std::to_chars(at, end - 1, value).ptr;
    *at++ = behind;
  };
  put(n, ' ');
  put(identity.size, ' ');
  put(identity.mtime_ns, ' ');
  put(identity.inode, ' ');
  put(identity.mode, ' ');
  put(identity.uid, ' ');
  put(identity.gid, ' ');
  // The values are escaped first: the numbers line gives their lengths.
  values_.clear();
  for (std::size_t k = 0; k < header_field_count; ++k) {
    std::size_t before = values_.size();
    append_escaped_html(values_, fields.*header_field_members[k]);
    put(values_.size() - before, k + 1 < header_field_count ? ' ' : '\n');
  }
  pending_.append(line, static_cast<std::size_t>(at - line));
  pending_ += values_;
  pending_ += '\n';
  ++pages_;
  if (pending_.size() >= flush_threshold) flush_words();
}

void header_state_writer::add_stored(std::span<const file_identity> identities) {
  for (std::size_t n = 0; n < identities.size(); ++n) {
    const message_entry* message = fetch_message(static_cast<std::int32_t>(n));
    if (message != nullptr) add(static_cast<std::int32_t>(n), identities[n], message->fields);
  }
}

void header_state_writer::flush_words() {
  std::size_t whole = mix_words(checksum_, pending_);
  file_.write(std::string_view(pending_).substr(0, whole));
  pending_.erase(0, whole);
}

void header_state_writer::publish() {
  flush_words();
  std::uint64_t checksum = mix_bytes(checksum_, pending_);
  char trailer[64];
  std::snprintf(trailer, sizeof trailer, "end %zu %016llx\n", pages_,
                static_cast<unsigned long long>(checksum));
  pending_ += trailer;
  file_.write(pending_);
  pending_.clear();
  file_.publish();
}
