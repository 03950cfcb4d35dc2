/*
 * Builds the Atom document as one string and hands it to publish_file whole. write_feed walks the
 * newest messages, settles an id and a summary for each, and feed_text lays them out through
 * append_entry. When first_with_body is above 0, older messages get their summaries from
 * read_old_summaries, which parses the previous feed line by line. That parser and append_entry
 * must therefore agree on the line layout, and the old feed has to be read before the new one
 * replaces it.
 */
#include "feed/feed_writer.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "archive_dir/page_names.h"
#include "dates/clock.h"
#include "dates/rfc3339.h"
#include "page_format/code_points.h"
#include "page_format/escape.h"
#include "pages/shown_text.h"
#include "settings/settings.h"
#include "store/removed_messages.h"
#include "store/store.h"

namespace {

constexpr std::string_view link_start = "<link rel=\"alternate\" type=\"text/html\" href=\"";
constexpr std::string_view link_end = "\"/>";
constexpr std::string_view summary_start = "<summary type=\"text\">";
constexpr std::string_view summary_end = "</summary>";

// The characters beyond the unreserved ones that an id or label keeps
// unencoded: the sub-delimiters, ":" and "@" (RFC 3986 pchar).
constexpr std::string_view kept_in_ids = "!$'()*+,;=:@";

// XML text on one line: line ends as character references.
void append_line_text(std::string& out, std::string_view text) {
  // Escaping comes first: the "&" of a line-end reference put in earlier would itself be escaped.
  std::string escaped;
  append_xml_text(escaped, text);
  for (char c : escaped) {
    if (c == '\n')
      out += "&#10;";
    else if (c == '\r')
      out += "&#13;";
    else
      out += c;
  }
}

void append_element(std::string& out, std::string_view name, std::string_view text) {
  out += '<';
  out += name;
  out += '>';
  append_line_text(out, text);
  out += "</";
  out += name;
  out += ">";
}

void append_entry(std::string& out, const feed_entry& entry, std::string_view up) {
  const message_fields& fields = *entry.fields;
  // The id goes in without XML escaping: it is percent-encoded, and kept_in_ids leaves out "&", so
  // neither "&" nor "<" can stand in it.
  out += "<entry>\n<id>" + entry.id + "</id>\n";
  out += "<title type=\"text\">";
  append_line_text(out, fields.subject);
  out += "</title>\n<author>";
  append_element(out, "name", fields.name);
  // A hidden address is no address a feed reader could write to.
  if (settings.hideaddresses == 0 && !fields.email.empty()) append_element(out, "email", fields.email);
  out += "</author>\n<updated>" + date_number_to_rfc3339(entry.seconds) + "</updated>\n";
  // The link has a line of its own ahead of the summary because read_old_summaries must know the
  // page before it meets the summary.
  out += std::string(link_start) + std::string(up) + page_name(entry.number) + std::string(link_end) + "\n";
  // The summary is already escaped, by feed_summary or in the feed it was read from; a second pass
  // would turn "&amp;" into "&amp;amp;".
  if (!entry.summary.empty())
    out += std::string(summary_start) + entry.summary + std::string(summary_end) + "\n";
  out += "</entry>\n";
}

}  // namespace

std::map<std::string, std::string> read_old_summaries(const std::string& path) {
  std::map<std::string, std::string> summaries;
  std::ifstream in(path);
  std::string line, page;
  while (std::getline(in, line)) {
    // The feed's own alternate link matches here too, but the first entry's link replaces it
    // before a summary line comes.
    if (line.starts_with(link_start) && line.ends_with(link_end)) {
      page = line.substr(link_start.size(), line.size() - link_start.size() - link_end.size());
      if (page.starts_with("../")) page.erase(0, 3);
    } else if (!page.empty() && line.starts_with(summary_start) && line.ends_with(summary_end)) {
      summaries[page] = line.substr(summary_start.size(),
                                    line.size() - summary_start.size() - summary_end.size());
    } else if (line == "</entry>") {
      // Forgetting the page keeps a summary from being filed under the entry before it.
      page.clear();
    }
  }
  return summaries;
}

std::string archive_feed_id(const std::string& label) { return "urn:corvane:" + percent_encoded(label, kept_in_ids); }

std::string feed_summary(const message_entry& message) {
  std::string summary;
  append_line_text(summary, body_summary(message));
  return summary;
}

std::string feed_text(const feed_head& head, std::span<const feed_entry> entries) {
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  out += "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";
  out += "<title type=\"text\">";
  append_line_text(out, head.title);
  out += "</title>\n<id>" + head.id + "</id>\n";
  std::int64_t updated = head.updated;
  if (updated == 0) updated = !entries.empty() ? entries.front().seconds : now_date_number();
  out += "<updated>" + date_number_to_rfc3339(updated) + "</updated>\n";
  out += "<link rel=\"alternate\" type=\"text/html\" href=\"";
  append_line_text(out, head.alternate);
  out += "\"/>\n<link rel=\"self\" type=\"application/atom+xml\" href=\"" + head.self + "\"/>\n";
  out += std::string("<generator version=\"") + program_version + "\">" + program_name +
         "</generator>\n";
  for (const feed_entry& entry : entries) append_entry(out, entry, head.up);
  out += "</feed>\n";
  return out;
}

std::string entry_id(std::string_view msgid, std::int32_t number, std::string_view feed_id) {
  if (msgid.starts_with('<') && msgid.ends_with('>') && msgid.size() >= 2)
    msgid = msgid.substr(1, msgid.size() - 2);
  // An id of "<>" is empty by now and is treated like a missing one: number 7 gives feed_id +
  // ":0007.html".
  if (msgid.empty()) return std::string(feed_id) + ":" + page_name(number);
  return "mid:" + percent_encoded(msgid, kept_in_ids);
}

std::string body_summary(const message_entry& message) {
  std::string summary;
  std::size_t lines = 0;
  // Quoted lines don't use up the limit, while empty unquoted ones do. Once the limit is reached
  // the walk goes on but adds nothing.
  for_each_shown_line(message, false, [&](std::string_view text, bool quoted) {
    if (quoted || lines == max_summary_lines) return;
    if (lines++ > 0) summary += '\n';
    summary += text;
  });
  if (summary.size() <= max_summary_bytes) return summary;
  // summary[cut] is the first byte dropped; while it is a UTF-8 continuation byte, the cut would
  // split a character. With a three-byte character at bytes 498 to 500, cut moves from 500 to 498
  // and the whole character goes.
  std::size_t cut = max_summary_bytes;
  while (cut > 0 && (static_cast<unsigned char>(summary[cut]) & 0xC0) == 0x80) --cut;
  return summary.substr(0, cut);
}

void write_feed(const std::string& dir, const std::string& label, std::int32_t first_with_body) {
  std::string path = path_in_dir(dir, feed_file);
  std::map<std::string, std::string> old_summaries;
  if (first_with_body > 0) old_summaries = read_old_summaries(path);
  const std::vector<const sort_node*>& newest_first = date_order(true);
  std::size_t count = std::min(newest_first.size(), max_feed_entries);
  feed_head head;
  head.title = label;
  head.id = archive_feed_id(label);
  // A volume archive's top page is its volume list.
  head.alternate = settings.volume != "0" ? std::string("index.html") : settings.date_index_file;
  head.self = feed_file;
  // Updated as its newest message, removed or not.
  if (count > 0) head.updated = newest_first.front()->seconds;
  std::vector<feed_entry> entries;
  std::set<std::string> ids_taken;
  for (std::size_t i = 0; i < count; ++i) {
    const sort_node& node = *newest_first[i];
    const message_entry* message = fetch_message(node.number);
    // A message removed on request keeps its place among the newest but
    // has no entry.
    if (is_removed(message->fields)) continue;
    // The entry only points at the message's fields, so the store must stay unchanged until
    // feed_text has run.
    feed_entry entry{node.number, &message->fields, node.seconds,
                     entry_id(message->fields.msgid, node.number, head.id), {}};
    // The walk is newest first, so of two messages with the id "<a@x>" the newer keeps "mid:a@x"
    // and the older gets the form made from its page name.
    if (!ids_taken.insert(entry.id).second) entry.id = entry_id("", node.number, head.id);
    if (node.number >= first_with_body) {
      entry.summary = feed_summary(*message);
    } else {
      // Without a match the summary stays empty and append_entry leaves its line out.
      auto old = old_summaries.find(page_name(node.number));
      if (old != old_summaries.end()) entry.summary = old->second;
    }
    entries.push_back(std::move(entry));
  }
  publish_file(path, feed_text(head, entries));
}
