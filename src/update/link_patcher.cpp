#include "update/link_patcher.h"

#include "store/store.h"
#include "update/page_patch.h"

void patch_next_link(const std::string& dir, std::int32_t m) {
  if (m < 0) return;
  const message_entry* next = fetch_message(m + 1);
  if (next == nullptr) return;
  std::string line = navigation_line("Next message", m + 1, next->fields.name,
                                     next->fields.subject);
  patch_page(dir, m, next_marker, line, marker_side::behind);
}

void patch_reply_link(const std::string& dir, std::int32_t n) {
  const message_entry* reply = fetch_message(n);
  if (reply == nullptr || reply->fields.inreplyto.empty()) return;
  bool maybe = false;
  std::int32_t answered = find_message(reply->fields.inreplyto, maybe);
  if (answered < 0) return;
  std::string line = navigation_line("Reply", n, reply->fields.name, reply->fields.subject);
  patch_page(dir, answered, reply_marker, line, marker_side::before);
}

void patch_thread_link(const std::string& dir, std::int32_t n) {
  std::int32_t before = before_in_thread(n);
  if (before < 0) return;
  const message_entry* entry = fetch_message(n);
  if (entry == nullptr) return;
  std::string line =
      navigation_line("Next in thread", n, entry->fields.name, entry->fields.subject);
  patch_page(dir, before, thread_marker, line, marker_side::behind);
}
