/*
 * Builds the text of one part of a thread's page in memory and returns it; files are read and
 * written by the caller. thread_page_text chooses the plain or the themed layout once, and from
 * there the helpers append to one string handed down by reference, so the order of the calls is
 * the order of the page. Both layouts share the title, feed link, archive links, parts line and
 * count line, and differ in the frame and in how a section shows its depth. The page lies one
 * folder below the archive, so links to the archive's own pages start with `up`, while links to
 * other parts and the feed are bare file names.
 */
#include "thread_pages/thread_page.h"

#include <algorithm>

#include "archive_dir/page_names.h"
#include "indexes/index_source.h"
#include "mime/utf8_text.h"
#include "page_format/escape.h"
#include "page_format/themed_frame.h"
#include "settings/settings.h"
#include "thread_pages/section_body.h"

namespace {

// The way from the thread folder to the archive directory.
const std::string up = "../";

// The about and archives addresses say "NONE" for no link; an empty value counts as set.
bool is_set(const std::string& value) { return value != "NONE"; }

// The link lines back into the archive: about, the indexes (the volume
// list with volumes), the other archives.
void append_archive_links(std::string& out, const thread_part& part, const std::string& archives,
                          const std::string& about) {
  if (is_set(about))
    out += "<li> <b><a href=\"" + url_from(up, about) + "\">About this archive</a></b>\n";
  if (!part.volume_list.empty()) {
    out += "<li> <b><a href=\"" + up + part.volume_list + "\">All volumes</a></b>\n";
  } else {
    // The anchor is the thread's first message on whichever part this is: with first 7 the four
    // index links end in "#7" on part 3 as well.
    std::string anchor = "#" + std::to_string(part.first);
    const std::pair<const std::string&, std::string_view> links[] = {
        {settings.date_index_file, "date"},
        {settings.thread_index_file, "thread"},
        {settings.subject_index_file, "subject"},
        {settings.author_index_file, "author"}};
    out += "<li> <b>Messages sorted by:</b> ";
    for (const auto& [file, word] : links)
      out += "<a href=\"" + up + file + anchor + "\">[ " + std::string(word) + " ]</a>";
    out += '\n';
  }
  if (is_set(archives))
    out += "<li> <b><a href=\"" + url_from(up, archives) + "\">Other mail archives</a></b>\n";
}

// "<li> <b>Parts:</b> " and a link to every other part, the page's own
// part named without a link; nothing for a thread of one part.
void append_parts_line(std::string& out, const thread_part& part) {
  if (part.parts <= 1) return;
  out += "<li> <b>Parts:</b> ";
  for (std::int32_t k = 0; k < part.parts; ++k) {
    std::string word = "[ " + std::to_string(k + 1) + " ]";
    // `k` counts from 0 as in the file calls, the label from 1. The link has no `up`, since the
    // parts lie side by side in the thread folder.
    if (k == part.part)
      out += "<b>" + word + "</b>";
    else
      out += "<a href=\"" + thread_page_file(part.first, k) + "\">" + word + "</a>";
  }
  out += '\n';
}

// With first_place 100, 100 sections shown and 250 messages this gives "250 (101 to 200 on this
// page)". `shown` is the number of sections handed over, not the full size of a part.
std::string count_line(const thread_part& part, std::size_t shown) {
  std::string line = "<b>Messages:</b> " + std::to_string(part.messages);
  if (part.parts > 1)
    line += " (" + std::to_string(part.first_place + 1) + " to " +
            std::to_string(part.first_place + static_cast<std::int32_t>(shown)) + " on this page)";
  return line;
}

// Both layouts take the depth from here, so they stop at the same level: a reply at depth 6 is
// shown at 4, and the themed classes end at "depth-4".
int shown_depth(const thread_section& section) { return std::min(section.depth, deepest_thread_indent); }

// In the themed layout the caller has already opened the paragraph that this closes. A subject
// closes it early and opens a second one, which the last line then closes, so the tags balance
// either way.
void append_section_head(std::string& out, const thread_section& section) {
  const message_fields& fields = section.fields;
  out += "<i>";
  append_escaped_html(out, fields.date);
  out += "</i> <a href=\"" + up + page_name(section.number) + "\">[ message page ]</a>";
  if (section.shows_subject) {
    out += themed() ? "</p>\n<p class=\"subject\"><b>Subject:</b> " : "<br>\n<b>Subject:</b> ";
    append_escaped_html(out, fields.subject);
  }
  out += themed() ? "</p>\n" : "<br>\n";
}

// Without a stylesheet a reply is indented by a definition list a level:
// a browser indents each <dd>.
void append_plain_section(std::string& out, const thread_section& section) {
  int depth = shown_depth(section);
  std::string number = std::to_string(section.number);
  out += "<hr>\n";
  // One <dl><dd> pair is opened for each level and the same number closed after the body, so depth
  // 2 opens two and closes two. The rule above is written first and so is not indented.
  for (int level = 0; level < depth; ++level) out += "<dl><dd>";
  out += "<h2><a name=\"" + number + "\">";
  append_escaped_html(out, section.fields.name);
  out += "</a></h2>\n";
  append_section_head(out, section);
  out += body_for_thread_folder(section.body);
  for (int level = 0; level < depth; ++level) out += "</dd></dl>";
  if (depth > 0) out += '\n';
}

// The article's id is the same bare number as the plain layout's anchor name, so a link such as
// "t/0003.html#5" works with either layout.
void append_themed_section(std::string& out, const thread_section& section) {
  std::string number = std::to_string(section.number);
  out += "<article id=\"" + number + "\" class=\"depth-" + std::to_string(shown_depth(section)) +
         "\">\n<h2>";
  append_escaped_html(out, section.fields.name);
  out += "</h2>\n<p class=\"from\">";
  append_section_head(out, section);
  out += collapsed_quotes(body_for_thread_folder(section.body));
  out += "</article>\n";
}

// Gives "LABEL: SUBJECT (whole thread, part 2 of 3)" for part 1 of 3, as parts count from 0
// inside. The subject is escaped here already, so the plain layout writes the title as it comes.
std::string page_title(const thread_part& part, const std::string& label) {
  std::string title = label + ": " + escape_html(part.subject) + " (whole thread";
  if (part.parts > 1)
    title += ", part " + std::to_string(part.part + 1) + " of " + std::to_string(part.parts);
  return title + ")";
}

// Empty without a feed, so callers can add it unconditionally. The name depends on the thread's
// first message alone: all parts link the same feed.
std::string feed_line(const thread_part& part) {
  if (!part.feed) return "";
  return "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"" +
         thread_feed_file(part.first) + "\">\n";
}

void append_plain_page(std::string& out, const thread_part& part,
                       std::span<const thread_section> sections, const std::string& label,
                       const std::string& archives, const std::string& about) {
  out += "<title>" + page_title(part, label) + "</title>\n";
  out += feed_line(part);
  out += "<h1>";
  append_escaped_html(out, part.subject);
  out += "</h1>\n<p>\n<ul>\n";
  append_archive_links(out, part, archives, about);
  append_parts_line(out, part);
  out += "</ul>\n<p>\n" + count_line(part, sections.size()) + "\n";
  for (const thread_section& section : sections) append_plain_section(out, section);
  // The parts are repeated below the messages so that a reader at the end can go on to the next
  // one. The test is needed although append_parts_line writes nothing for a single part, because
  // the list tags around it would still be written.
  if (part.parts > 1) {
    out += "<p>\n<ul>\n";
    append_parts_line(out, part);
    out += "</ul>\n";
  }
}

void append_themed_page(std::string& out, const thread_part& part,
                        std::span<const thread_section> sections, const std::string& label,
                        const std::string& archives, const std::string& about) {
  std::string title = page_title(part, label);
  std::string description =
      page_description(label + ": " + counted(part.messages, "message") + " of one thread", part.subject);
  std::string head = feed_line(part);
  append_themed_start(out, {declared_charset(), title, description, up, head, "thread", "thread",
                            "Skip to the messages"});
  out += "<header>\n<h1>";
  append_escaped_html(out, part.subject);
  out += "</h1>\n<p class=\"range\">" + count_line(part, sections.size()) + "</p>\n</header>\n";
  append_nav_start(out, "Indexes");
  out += "<ul>\n";
  append_archive_links(out, part, archives, about);
  // No test for several parts here: this block holds the archive links in any case, whereas the
  // one below the messages would be empty.
  append_parts_line(out, part);
  out += "</ul>\n</nav>\n<main id=\"thread\">\n";
  for (const thread_section& section : sections) append_themed_section(out, section);
  out += "</main>\n";
  if (part.parts > 1) {
    append_nav_start(out, "Parts of the thread");
    out += "<ul>\n";
    append_parts_line(out, part);
    out += "</ul>\n</nav>\n";
  }
  append_themed_end(out);
}

}  // namespace

std::string thread_page_text(const thread_part& part, std::span<const thread_section> sections,
                             const std::string& label, const std::string& archives,
                             const std::string& about) {
  std::string out;
  // The byte-order mark counts as one only as the very first bytes of the page, so it goes in
  // before either layout starts.
  if (settings.mime != 0) out += byte_order_mark;
  if (themed())
    append_themed_page(out, part, sections, label, archives, about);
  else
    append_plain_page(out, part, sections, label, archives, about);
  return out;
}
