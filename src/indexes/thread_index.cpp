#include <span>
#include <vector>

#include "archive_dir/page_names.h"
#include "indexes/index_frame.h"
#include "indexes/indexes.h"
#include "indexes/row_groups.h"
#include "page_format/escape.h"
#include "page_format/themed_frame.h"
#include "settings/settings.h"
#include "store/store.h"

namespace {

// One message whose replies are being written: its replies, the next one to
// write, and their level (1 for the replies of a thread start).
struct reply_walk {
  std::span<const reply_link> replies;
  std::size_t next = 0;
  long level = 1;
};

// A reply at a level below thrdlevels gets a list of its own.
bool own_list(long level) { return settings.thrdlevels > level; }

void append_reply_line(std::string& out, std::int32_t number, const index_source& source) {
  const message_fields* reply = source.fields_of(number);
  if (themed()) {
    append_themed_row(out, number, reply != nullptr ? std::string_view(reply->subject) : "",
                      reply != nullptr ? std::string_view(reply->name) : "", source.up);
    return;
  }
  out += "<li> <a href=\"";
  out += source.up;
  out += page_name(number);
  out += "\"><b>";
  if (reply != nullptr) append_escaped_html(out, reply->subject);
  out += " </b></a> ";
  append_anchor(out, number, reply != nullptr ? std::string_view(reply->name) : "");
}

// Adds to the row just written, that of a tree's first message, the link
// to the thread page the message is on (`first`; none for -1): at the end
// of its line, and with the theme beside the author, so that the row
// still holds two elements.
void append_thread_page_link(std::string& out, std::int32_t first, const std::string& up) {
  if (first < 0 || out.empty() || out.back() != '\n') return;
  out.pop_back();
  std::string link = "<a href=\"" + up + thread_page_name(first, 0) + "\">[ whole thread ]</a>";
  if (themed()) {
    // The author is the text after the row's link.
    std::size_t aside = out.rfind("</a> ");
    if (aside == std::string::npos) return;
    out.insert(aside + 5, "<span>");
    out += " " + link + "</span>\n";
  } else {
    out += " " + link + "\n";
  }
}

// Writes the replies under `start` depth first with an explicit stack, so a
// reply chain of any length costs no call depth. Each frame's reply stays
// open until all of its own replies are written. Without the theme, every
// reply at a level with lists has a list of its own; with it, the replies
// of one message share theirs. Gives the number of lines written.
// `stack` is the caller's, empty, kept only to reuse its storage.
std::size_t list_replies(std::string& out, std::int32_t start, const flush_hook& flush,
                         std::vector<reply_walk>& stack, const index_source& source) {
  bool shared = themed();
  std::size_t lines = 0;
  stack.push_back({source.replies_of(start), 0, 1});
  while (!stack.empty()) {
    reply_walk& top = stack.back();
    bool listed = own_list(top.level) && !top.replies.empty();
    if (top.next == top.replies.size()) {
      if (shared && listed) out += "</ul>\n";
      stack.pop_back();
      if (stack.empty()) break;
      reply_walk& parent = stack.back();
      if (!shared && own_list(parent.level)) out += "</ul>\n";
      ++parent.next;
      continue;
    }
    std::int32_t reply = top.replies[top.next].frommsgnum;
    long level = top.level;
    if (listed && (!shared || top.next == 0)) out += "<ul>\n";
    append_reply_line(out, reply, source);
    ++lines;
    if (flush) flush(out);
    stack.push_back({source.replies_of(reply), 0, level + 1});  // `top` is invalid from here
  }
  return lines;
}

}  // namespace

void list_thread_starts(std::string& out, const flush_hook& flush, const index_source* source) {
  index_source whole;
  if (source == nullptr) source = &(whole = store_source());
  std::vector<reply_walk> stack;
  const flush_hook no_flush;
  row_groups groups(index_word(index_kind::thread));
  for (const sort_node* node : *source->by_date) {
    if (source->is_reply(node->number)) continue;
    groups.before_item(out);
    std::string& lines = groups.sink(out);
    append_message_line(lines, node->number, node->subject, node->name, source->up);
    if (source->thread_page_first) append_thread_page_link(lines, source->thread_page_first(node->number), source->up);
    if (flush) flush(out);
    // A group is written out whole, once complete.
    const flush_hook& reply_flush = &lines == &out ? flush : no_flush;
    groups.count_rows(1 + list_replies(lines, node->number, reply_flush, stack, *source));
  }
  groups.finish(out);
}

void write_thread_index(const std::string& dir, const std::string& label,
                        const std::string& archives, const std::string& about) {
  index_output page(dir, index_kind::thread);
  append_index_head(page.text, index_kind::thread, label, archives, about);
  list_thread_starts(page.text, page.flush());
  append_index_tail(page.text, index_kind::thread, archives);
  page.publish();
}
