#include "update/archive_reader.h"

#include <sys/stat.h>

#include <cstdio>

#include "archive_dir/page_names.h"
#include "mailbox/extract.h"
#include "settings/settings.h"
#include "store/store.h"
#include "update/page_text.h"

namespace {

constexpr std::size_t header_lines = 7;
constexpr int progress_step = 10;

// The value of header line `index`, or the empty text for a missing line,
// unescaped and cut to `bound`.
std::string field_value(std::span<const std::string_view> lines, std::size_t index,
                        std::size_t bound) {
  if (index >= lines.size()) return {};
  std::string value = unescape_html(comment_value(lines[index]));
  if (value.size() > bound) value.resize(bound);
  return value;
}

// One body shared by every message read back: old bodies are never written
// again, but each message needs one.
message_body placeholder_body() {
  body_builder builder;
  builder.append_body_line("");
  return keep_body(store.bodies, builder);
}

void print_progress(const char* format, int count) {
  if (settings.progress == 0) return;
  std::printf(format, count);
  std::fflush(stdout);
}

}  // namespace

message_fields fields_from_header_lines(std::span<const std::string_view> lines) {
  message_fields fields;
  fields.fromdate = field_value(lines, 0, max_fromdate);
  fields.date = field_value(lines, 1, max_date);
  fields.name = field_value(lines, 2, max_name);
  fields.email = field_value(lines, 3, max_email);
  fields.subject = field_value(lines, 4, max_subject);
  fields.msgid = field_value(lines, 5, max_msgid);
  fields.inreplyto = field_value(lines, 6, max_inreplyto);
  return fields;
}

message_fields fields_from_page(std::string_view page) {
  std::vector<std::string_view> lines;
  split_head_lines(page, header_lines, lines);
  return fields_from_header_lines(lines);
}

std::vector<file_identity> read_old_headers(const std::string& dir, const header_state& state) {
  message_body body = placeholder_body();
  if (settings.progress != 0) {
    std::fputs("Reading old headers...    ", stdout);
    std::fflush(stdout);
  }
  page_directory pages(dir);
  std::string text;
  std::vector<std::string_view> lines;
  std::vector<file_identity> identities;
  std::int32_t n = 0;
  while (true) {
    std::string name = page_name(n);
    struct stat status;
    file_identity identity;
    if (pages.file_status(name, status) && S_ISREG(status.st_mode)) identity = identity_of(status);
    std::optional<message_fields> known = state.fields(n, identity);
    if (known) {
      insert_message(n, std::move(*known), body);
    } else {
      // Whole lines, not 999-byte pieces: an escaped value can be five
      // times as long as its field (239 "&" of a reference become 1195
      // bytes).
      if (!read_head_lines(pages, name, header_lines, text, lines)) break;
      insert_message(n, fields_from_header_lines(lines), body);
    }
    identities.push_back(identity);
    insert_sorted_all(n, strip_reply_prefix(fetch_message(n)->fields.subject));
    ++n;
    if (n % progress_step == 0) print_progress("\b\b\b\b%4d", n);
  }
  print_progress("\b\b\b\b%4d articles.\n", n);
  store.last_message_number = n;
  return identities;
}
