/*
 * Works out which older pages should link to a new message and rewrites them in place. The page
 * numbers come from an archive lookup, the link text from the new message's own fields, and each
 * link is a separate rewrite of one page. Saved-message links are handled apart, by comparing two
 * thread maps.
 */
#include "update/link_patcher.h"

#include "page_format/page_lines.h"
#include "store/store.h"
#include "update/page_patch.h"

void patch_links_to(const std::string& dir, std::int32_t n, const message_fields& fields,
                    const pages_linking_to& pages) {
  // One page can take several roles: when message 5 answers message 4, page 4 is patched for "Next
  // message" and again for "Reply". Each patch starts from the page the one before it left, and
  // the line is cleared between them so that no link is repeated.
  std::string line;
  if (pages.previous >= 0) {
    append_link_line(line, "Next message", n, fields.name, fields.subject);
    patch_page(dir, pages.previous, next_marker, line, marker_side::behind);
  }
  if (pages.answered >= 0) {
    line.clear();
    append_link_line(line, "Reply", n, fields.name, fields.subject);
    patch_page(dir, pages.answered, reply_marker, line, marker_side::before);
  }
  if (pages.before_in_thread >= 0) {
    line.clear();
    append_link_line(line, "Next in thread", n, fields.name, fields.subject);
    patch_page(dir, pages.before_in_thread, thread_marker, line, marker_side::behind);
  }
}

pages_linking_to linking_pages(const archive_lookup& archive, std::int32_t n,
                               const message_fields& fields) {
  pages_linking_to pages;
  // The page before is found by number alone; message 0 has none and keeps -1.
  if (n > 0) pages.previous = n - 1;
  if (!fields.inreplyto.empty()) {
    bool maybe = false;
    pages.answered = archive.find(fields.inreplyto, maybe);
  }
  pages.before_in_thread = archive.before_in_thread(n);
  return pages;
}

pages_linking_to stored_pages_linking_to(std::int32_t n) {
  const message_entry* message = fetch_message(n);
  if (message == nullptr) return pages_linking_to{};
  return linking_pages(store_lookup{}, n, message->fields);
}

void patch_saved_links(const std::string& dir, const thread_map& before, const thread_map& after,
                       std::int32_t n) {
  for (std::int32_t m = 0; m < n; ++m) {
    std::int32_t first = after.first_of(m);
    // Pages whose thread keeps its first message are not touched. If message 3 moves from a thread
    // starting at 3 to one starting at 1, page 3 is rewritten to point at 1.
    if (first == before.first_of(m)) continue;
    std::string line;
    append_saved_links_line(line, m, first);
    replace_page_line(dir, m, reply_marker, saved_links_start, line);
  }
}
