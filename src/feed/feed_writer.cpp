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

// The summaries of the feed in `path` by page name, as written (escaped).
std::map<std::string, std::string> read_old_summaries(const std::string& path) {
  std::map<std::string, std::string> summaries;
  std::ifstream in(path);
  std::string line, page;
  while (std::getline(in, line)) {
    if (line.starts_with(link_start) && line.ends_with(link_end)) {
      page = line.substr(link_start.size(), line.size() - link_start.size() - link_end.size());
    } else if (!page.empty() && line.starts_with(summary_start) && line.ends_with(summary_end)) {
      summaries[page] = line.substr(summary_start.size(),
                                    line.size() - summary_start.size() - summary_end.size());
    } else if (line == "</entry>") {
      page.clear();
    }
  }
  return summaries;
}

std::string archive_feed_id(const std::string& label) { return "urn:corvane:" + percent_encoded(label, kept_in_ids); }

void append_entry(std::string& out, const sort_node& node, const std::string& id,
                  const std::string& summary) {
  const message_entry* message = fetch_message(node.number);
  out += "<entry>\n<id>" + id + "</id>\n";
  out += "<title type=\"text\">";
  append_line_text(out, message->fields.subject);
  out += "</title>\n<author>";
  append_element(out, "name", message->fields.name);
  // A hidden address is no address a feed reader could write to.
  if (settings.hideaddresses == 0 && !message->fields.email.empty())
    append_element(out, "email", message->fields.email);
  out += "</author>\n<updated>" + date_number_to_rfc3339(node.seconds) + "</updated>\n";
  out += std::string(link_start) + page_name(node.number) + std::string(link_end) + "\n";
  if (!summary.empty())
    out += std::string(summary_start) + summary + std::string(summary_end) + "\n";
  out += "</entry>\n";
}

}  // namespace

std::string entry_id(std::string_view msgid, std::int32_t number, std::string_view feed_id) {
  if (msgid.starts_with('<') && msgid.ends_with('>') && msgid.size() >= 2)
    msgid = msgid.substr(1, msgid.size() - 2);
  if (msgid.empty()) return std::string(feed_id) + ":" + page_name(number);
  return "mid:" + percent_encoded(msgid, kept_in_ids);
}

std::string body_summary(const message_entry& message) {
  std::string summary;
  std::size_t lines = 0;
  for_each_shown_line(message, false, [&](std::string_view text, bool quoted) {
    if (quoted || lines == max_summary_lines) return;
    if (lines++ > 0) summary += '\n';
    summary += text;
  });
  if (summary.size() <= max_summary_bytes) return summary;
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
  std::string id = archive_feed_id(label);

  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  out += "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";
  out += "<title type=\"text\">";
  append_line_text(out, label);
  out += "</title>\n<id>" + id + "</id>\n";
  std::int64_t updated = count > 0 ? newest_first.front()->seconds : now_date_number();
  out += "<updated>" + date_number_to_rfc3339(updated) + "</updated>\n";
  out += "<link rel=\"alternate\" type=\"text/html\" href=\"";
  // A volume archive's top page is its volume list.
  append_line_text(out, settings.volume != "0" ? std::string("index.html") : settings.date_index_file);
  out += "\"/>\n<link rel=\"self\" type=\"application/atom+xml\" href=\"" + std::string(feed_file) +
         "\"/>\n";
  out += std::string("<generator version=\"") + program_version + "\">" + program_name +
         "</generator>\n";
  std::set<std::string> ids_taken;
  for (std::size_t i = 0; i < count; ++i) {
    const sort_node& node = *newest_first[i];
    const message_entry* message = fetch_message(node.number);
    // A message removed on request keeps its place among the newest but
    // has no entry.
    if (is_removed(message->fields)) continue;
    std::string entry = entry_id(message->fields.msgid, node.number, id);
    if (!ids_taken.insert(entry).second) entry = entry_id("", node.number, id);
    std::string summary;
    if (node.number >= first_with_body) {
      append_line_text(summary, body_summary(*message));
    } else {
      auto old = old_summaries.find(page_name(node.number));
      if (old != old_summaries.end()) summary = old->second;
    }
    append_entry(out, node, entry, summary);
  }
  out += "</feed>\n";
  publish_file(path, out);
}
