/*
 * Changes the links in older pages once a message has been added. The functions get the affected
 * page number from the store or by comparing two thread maps, build one line and pass it to
 * patch_page or replace_page_line, which do the file work. A message to be linked must already be
 * in the store, as one that cannot be fetched ends the call with no page changed.
 */
#include "update/link_patcher.h"

#include "page_format/page_lines.h"
#include "store/store.h"
#include "update/page_patch.h"

void patch_next_link(const std::string& dir, std::int32_t m) {
  if (m < 0) return;
  const message_entry* next = fetch_message(m + 1);
  if (next == nullptr) return;
  std::string line;
  append_link_line(line, "Next message", m + 1);
  patch_page(dir, m, next_marker, line, marker_side::behind);
}

void patch_reply_link(const std::string& dir, std::int32_t n) {
  const message_entry* reply = fetch_message(n);
  if (reply == nullptr || reply->fields.inreplyto.empty()) return;
  bool maybe = false;
  std::int32_t answered = find_message(reply->fields.inreplyto, maybe);
  if (answered < 0) return;
  std::string line;
  append_link_line(line, "Reply", n);
  // Going in before the end marker, a later reply lands below those already listed.
  patch_page(dir, answered, reply_marker, line, marker_side::before);
}

void patch_thread_link(const std::string& dir, std::int32_t n) {
  std::int32_t before = before_in_thread(n);
  if (before < 0) return;
  if (fetch_message(n) == nullptr) return;
  std::string line;
  append_link_line(line, "Next in thread", n);
  patch_page(dir, before, thread_marker, line, marker_side::behind);
}

void patch_saved_links(const std::string& dir, const thread_map& before, const thread_map& after,
                       std::int32_t n) {
  for (std::int32_t m = 0; m < n; ++m) {
    std::int32_t first = after.first_of(m);
    // An equal first message leaves the line as it is, so that page is not even read.
    if (first == before.first_of(m)) continue;
    std::string line;
    append_saved_links_line(line, m, first);
    replace_page_line(dir, m, reply_marker, saved_links_start, line);
  }
}
