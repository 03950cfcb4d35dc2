/*
 * Writes everything on an index page that stands around its list, and the message rows within it.
 * append_index_head opens the page, the caller appends the list, and append_index_tail closes what
 * the head left open and adds the footer. Both ask themed() for themselves, so its answer must not
 * change between the two calls. index_output carries the text to the file: the list calls a flush
 * hook as it grows, and publish() writes the remainder.
 */
#include "indexes/index_frame.h"

#include <charconv>
#include <cstdio>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "archive_dir/page_names.h"
#include "dates/clock.h"
#include "dates/date_conversion.h"
#include "mime/utf8_text.h"
#include "page_format/escape.h"
#include "page_format/page_lines.h"
#include "page_format/themed_frame.h"
#include "settings/settings.h"
#include "store/store.h"
#include "archive_dir/shown_path.h"

namespace {

constexpr index_kind all_kinds[] = {index_kind::date, index_kind::thread, index_kind::subject,
                                    index_kind::author};

// Only the exact text "NONE" counts as absent; an empty string counts as set, and its link is
// written.
bool is_set(const std::string& value) { return value != "NONE"; }

// "<li> <b>Messages sorted by:</b> " and links to the three other indexes.
void append_sorted_by(std::string& out, index_kind self, const std::string& up) {
  out += "<li> <b>Messages sorted by:</b> ";
  for (index_kind kind : all_kinds) {
    if (kind == self) continue;
    out += "<a href=\"";
    out += index_file(kind);
    out += "#start\">[ ";
    out += index_word(kind);
    out += " ]</a>";
  }
  // The other indexes stand in the page's own folder and need no `up`; the search page is reached
  // through it.
  if (settings.search != 0)
    out += "<a href=\"" + up + search_page_file + "\">[ search ]</a>";
  out += '\n';
}

void append_other_archives(std::string& out, const std::string& archives, const std::string& up) {
  if (!is_set(archives)) return;
  out += "<li> <b><a href=\"";
  out += url_from(up, archives);
  out += "\">Other mail archives</a></b>\n";
}

// The date index and the thread index mark the last message date as "end"
// and link to it from the top; the subject and author indexes do neither.
bool has_end_anchor(index_kind kind) {
  // The head tests this before linking to "#end" and the tail before writing that anchor, so the
  // link never lacks its target.
  return kind == index_kind::date || kind == index_kind::thread;
}

// The start of a themed index up to its skip link; its description gives
// what the list holds.
void append_themed_index_start(std::string& out, index_kind kind, const std::string& label,
                               const std::string& title, const std::string& head_lines,
                               const index_source& source) {
  std::string description = format_text(
      "%s of %s by %s, from %s to %s.", counted(source.count, "message").c_str(),
      label.c_str(), std::string(index_word(kind)).c_str(),
      seconds_to_date(source.oldest_seconds).c_str(), seconds_to_date(source.newest_seconds).c_str());
  append_themed_start(out, {declared_charset(), title, description, source.up, head_lines, "index",
                            "list", "Skip to the messages"});
}

}  // namespace

std::string_view index_word(index_kind kind) {
  switch (kind) {
    case index_kind::date:
      return "date";
    case index_kind::thread:
      return "thread";
    case index_kind::subject:
      return "subject";
    case index_kind::author:
      return "author";
  }
  // Reached only by a value outside the enum; index_file falls back to the date index in the same
  // case, as it must return a reference to something.
  return "";
}

const std::string& index_file(index_kind kind) {
  switch (kind) {
    case index_kind::date:
      return settings.date_index_file;
    case index_kind::thread:
      return settings.thread_index_file;
    case index_kind::subject:
      return settings.subject_index_file;
    case index_kind::author:
      return settings.author_index_file;
  }
  return settings.date_index_file;
}

void append_index_head(std::string& out, index_kind kind, const std::string& label,
                       const std::string& archives, const std::string& about,
                       const index_source* source) {
  index_source whole;
  // The source is kept in the local `whole` because the pointer, and the reference `up` taken from
  // it, are used until the function returns.
  if (source == nullptr) source = &(whole = store_source());
  const std::string& up = source->up;
  std::string_view word = index_word(kind);
  bool theme = themed();
  // A byte-order mark counts only as the first bytes of a file, so `out` must be empty when the
  // head is appended.
  if (settings.mime != 0) out += byte_order_mark;
  std::string title = label + " by " + std::string(word);
  std::string feed_link;
  // Only the date index announces the feed. The line goes into the themed head through head_lines,
  // or after the title without the theme.
  if (kind == index_kind::date && settings.feed != 0)
    feed_link = "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"" + up + feed_file +
                "\">\n";
  if (theme) {
    append_themed_index_start(out, kind, label, title, feed_link, *source);
  } else {
    out += "<title>" + title + "</title>\n";
    out += feed_link;
  }
  // "start" is the target of the "#start" links that append_sorted_by writes into the other
  // indexes.
  out += theme ? "<header>\n<h1 id=\"start\">" : "<a name=\"start\"><h1>";
  out += title;
  out += theme ? "</h1>\n</header>\n" : "</h1></a>\n";
  if (theme) append_nav_start(out, "Indexes");
  out += "<ul>\n";
  if (is_set(about))
    out += "<li> <b><a href=\"" + url_from(up, about) + "\">About this archive</a></b>\n";
  if (!up.empty()) out += "<li> <b><a href=\"" + up + "index.html\">All volumes</a></b>\n";
  // With settings.reverse on, the link is left out, though the tail still writes the anchor.
  if (has_end_anchor(kind) && settings.reverse == 0)
    out += "<li> <b><a href=\"#end\">Most recent messages</a></b>\n";
  append_sorted_by(out, kind, up);
  append_other_archives(out, archives, up);
  // The themed main element opened here stays open across the whole list; append_index_tail closes
  // it.
  out += theme ? "</ul>\n</nav>\n<main id=\"list\">\n<p class=\"range\">\n" : "</ul>\n<p>\n";
  out += "<b>Starting:</b> <i>" + seconds_to_date(source->oldest_seconds) + "</i><br>\n";
  out += "<b>Ending:</b> <i>" + seconds_to_date(source->newest_seconds) + "</i><br>\n";
  out += "<b>Messages:</b> " + std::to_string(source->count);
  out += theme ? "\n</p>\n" : "\n<p>\n";
  // A themed list writes its own starts, one a group of rows.
  if (!theme) out += "<ul>\n";
}

void append_index_tail(std::string& out, index_kind kind, const std::string& archives,
                       const index_source* source) {
  index_source whole;
  if (source == nullptr) source = &(whole = store_source());
  bool theme = themed();
  // The first tag closes the list: the one the head opened, or with the theme the last group,
  // which row_groups::finish leaves open for this.
  out += theme ? "</ul>\n<p class=\"range\">\n" : "</ul>\n<p>\n";
  if (has_end_anchor(kind))
    out += theme ? "<b id=\"end\">Last message date:</b> " : "<a name=\"end\"><b>Last message date:</b></a> ";
  else
    out += "<b>Last message date:</b> ";
  out += "<i>" + seconds_to_date(source->newest_seconds) + "</i><br>\n";
  out += "<b>Archived on:</b> <i>" + current_time_text() + "</i>";
  out += theme ? "\n</p>\n</main>\n" : "<p>\n";
  if (theme) append_nav_start(out, "Indexes, again");
  out += "<ul>\n";
  append_sorted_by(out, kind, source->up);
  append_other_archives(out, archives, source->up);
  out += theme ? "</ul>\n</nav>\n" : "</ul>\n<p>\n";
  write_footer(out);
  if (theme) append_themed_end(out);
}

namespace {

// The text an index gathers before it writes it out.
constexpr std::size_t index_block = std::size_t{1} << 20;

}  // namespace

index_output::index_output(const std::string& dir, index_kind kind)
    : kind_(kind), file_(path_in_dir(dir, index_file(kind))) {
  // The hooks run only after a line has been added, so the text passes the block size before it is
  // written. The extra quarter (1,048,576 + 262,144 = 1,310,720 bytes) takes up that excess
  // without a new allocation, unless a single addition is larger.
  text.reserve(index_block + index_block / 4);
}

flush_hook index_output::flush() {
  // The hook holds `this`, so it must not be called after the index_output is gone. It writes the
  // string it is given, which the callers make `text`.
  return [this](std::string& out) {
    if (out.size() < index_block) return;
    file_.write(out);
    out.clear();
  };
}

flush_hook index_output::flush_side_by_side() {
  return [this](std::string& out) {
    if (out.size() < index_block) return;
    file_.write_noting_failure(out);
    out.clear();
  };
}

void index_output::publish() {
  // Written without the block test, since the last part is usually shorter than a block and no
  // hook would write it.
  file_.write(text);
  text.clear();
  file_.publish();
  if (settings.progress != 0) {
    std::printf("Writing %s index to \"%s\"...\n", std::string(index_word(kind_)).c_str(),
                shown_path(file_.path()).c_str());
    // Shows the progress line at once, even when standard output is a buffered pipe or file.
    std::fflush(stdout);
  }
}

void append_anchor(std::string& out, int number, std::string_view text) {
  // Sixteen characters hold any 32-bit number, at most 11 with its sign, so the error result of
  // to_chars is not looked at. No terminator is written; the digits end at `end`.
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out += "<a name=\"";
  out.append(digits, end);
  out += "\"><i>";
  append_escaped_html(out, text);
  out += "</i></a>\n";
}

void append_themed_row(std::string& out, int number, std::string_view text,
                       std::string_view aside, std::string_view up) {
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out += "<li id=\"";
  out.append(digits, end);
  out += "\"><a href=\"";
  out += up;
  out += page_name(number);
  out += "\">";
  append_escaped_html(out, text);
  // append_thread_page_link in the thread index looks for the last "</a> " of the row to find
  // where the aside begins, and expects the row to end in a newline. Change this markup only
  // together with that search.
  out += "</a> ";
  append_escaped_html(out, aside);
  out += '\n';
}

void append_message_line(std::string& out, int number, std::string_view subject,
                         std::string_view name, std::string_view up) {
  // Both forms make the bare number the link target, as the id of the row or the name of the
  // anchor, while the link uses page_name: 7 beside "0007.html".
  if (themed()) {
    append_themed_row(out, number, subject, name, up);
    return;
  }
  out += "<li> <a href=\"";
  out += up;
  out += page_name(number);
  out += "\"><b>";
  append_escaped_html(out, subject);
  out += "</b></a> ";
  append_anchor(out, number, name);
}
