#include "update/archive_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <thread>

#include "archive_dir/page_names.h"
#include "mailbox/extract.h"
#include "mailbox/message_dating.h"
#include "mime/utf8_text.h"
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
  for (std::size_t k = 0; k < header_field_count; ++k)
    fields.*header_field_members[k] = field_value(lines, k, header_field_bounds[k]);
  date_from_page(fields);
  return fields;
}

namespace {

// The fields of a page from its first lines; pages of modern mail begin
// with a byte-order mark, which is no part of the first value.
message_fields fields_from_head(std::vector<std::string_view>& lines) {
  if (!lines.empty() && lines[0].starts_with(byte_order_mark))
    lines[0].remove_prefix(byte_order_mark.size());
  return fields_from_header_lines(lines);
}

}  // namespace

message_fields fields_from_page(std::string_view page) {
  std::vector<std::string_view> lines;
  split_head_lines(page, header_lines, lines);
  return fields_from_head(lines);
}

bool read_back_unchanged(const message_fields& fields) {
  for (std::size_t k = 0; k < header_field_count; ++k) {
    const std::string& value = fields.*header_field_members[k];
    if (value.size() > header_field_bounds[k] || value.find('\n') != std::string::npos) return false;
  }
  return true;
}

namespace {

// Pages read side by side before they are entered in order.
constexpr std::int32_t block_per_worker = 1024;

// One page as found on disk: its identity and fields, or not there.
struct old_page {
  bool found = false;
  file_identity identity;
  message_fields fields;
};

// Finds page n into `page`.
void read_old_page(page_directory& pages, const header_state& state, std::int32_t n,
                   std::string& text, std::vector<std::string_view>& lines, old_page& page) {
  page.found = find_page(pages, state, n, text, lines, page.fields, page.identity);
}

}  // namespace

bool find_page(page_directory& pages, const header_state& state, std::int32_t n,
               std::string& text, std::vector<std::string_view>& lines, message_fields& fields,
               file_identity& identity) {
  std::string name = page_name(n);
  struct stat status;
  identity = file_identity{};
  if (pages.file_status(name, status) && S_ISREG(status.st_mode)) identity = identity_of(status);
  if (std::optional<message_fields> known = state.fields(n, identity)) {
    fields = std::move(*known);
    return true;
  }
  // Whole lines, not 999-byte pieces: an escaped value can be five times
  // as long as its field (239 "&" of a reference become 1195 bytes).
  if (!read_head_lines(pages, name, header_lines, text, lines)) return false;
  fields = fields_from_head(lines);
  return true;
}

namespace {

// Finds pages first, first + 1, ... into `block`, `workers` threads side
// by side, each taking every workers-th page.
void read_old_block(page_directory& pages, const header_state& state, std::int32_t first,
                    std::vector<old_page>& block, unsigned workers) {
  auto work = [&](std::size_t worker) {
    std::string text;
    std::vector<std::string_view> lines;
    for (std::size_t k = worker; k < block.size(); k += workers) {
      block[k] = old_page{};
      read_old_page(pages, state, first + static_cast<std::int32_t>(k), text, lines, block[k]);
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned worker = 1; worker < workers; ++worker) helpers.emplace_back(work, worker);
  work(0);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace

std::vector<file_identity> read_old_headers(const std::string& dir, const header_state& state,
                                            unsigned workers) {
  message_body body = placeholder_body();
  if (settings.progress != 0) {
    std::fputs("Reading old headers...    ", stdout);
    std::fflush(stdout);
  }
  page_directory pages(dir);
  workers = std::max(workers, 1u);
  // One thread reads one page at a time, as far as the first missing one.
  // More read a block side by side, and the next block while this thread
  // enters the one before it in the store.
  std::size_t block_size = workers > 1 ? block_per_worker * workers : 1;
  std::vector<old_page> block(block_size), next_block(block_size);
  std::vector<file_identity> identities;
  std::int32_t n = 0;
  read_old_block(pages, state, n, block, workers);
  for (bool at_end = false; !at_end;) {
    auto next_first = n + static_cast<std::int32_t>(block_size);
    std::future<void> ahead;
    if (workers > 1)
      ahead = std::async(std::launch::async, [&, next_first] {
        read_old_block(pages, state, next_first, next_block, workers);
      });
    for (old_page& page : block) {
      if (!page.found) {
        at_end = true;
        break;
      }
      insert_message(n, std::move(page.fields), body);
      identities.push_back(page.identity);
      insert_sorted_all(n, strip_reply_prefix(fetch_message(n)->fields.subject));
      ++n;
      if (n % progress_step == 0) print_progress("\b\b\b\b%4d", n);
    }
    if (ahead.valid())
      ahead.get();
    else if (!at_end)
      read_old_block(pages, state, next_first, next_block, workers);
    std::swap(block, next_block);
  }
  print_progress("\b\b\b\b%4d articles.\n", n);
  store.last_message_number = n;
  return identities;
}
