/*
 * Cuts threads into parts, builds each part from the finished article pages on disk and publishes
 * it, with the thread's feed when feeds are on. A normal run writes all threads that have a page,
 * side by side, and then sweeps leftover files out of the folder. An update compares the thread
 * maps from before and after, rewrites the threads whose member lists differ and corrects the
 * links in the article pages. Both go through write_thread_page, so the article pages must be in
 * place first. Updates also ask for the feed summaries before touching a feed, as the old feeds
 * may be their source.
 */
#include "thread_pages/thread_page_writer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "archive_dir/page_names.h"
#include "mailbox/extract.h"
#include "page_format/page_lines.h"
#include "pages/article_writer.h"
#include "settings/settings.h"
#include "store/store.h"
#include "thread_pages/section_body.h"
#include "thread_pages/thread_page.h"
#include "update/archive_reader.h"

namespace {

// The fewest digits a name must begin with to count as a thread page; longer numbers pass too.
constexpr std::size_t least_digits = 4;

std::string folder_path(const std::string& dir) { return path_in_dir(dir, thread_folder); }

// Rounds up: with 100 messages to a part, 250 members give 349 / 100 = 3 parts, 100 give 1 and 0
// give 0.
std::int32_t part_count(std::int32_t members) {
  return (members + thread_part_messages - 1) / thread_part_messages;
}

// What a section keeps of a member once its part is written: enough for
// the sections of its replies.
struct member_seen {
  // The true depth, not cut to the deepest indentation; that happens when the page is laid out.
  int depth = 0;
  // The subject without its reply prefix, so a reply that merely adds one does not show its
  // subject again.
  std::string subject_key;
};

// The sections of one part, members `from` to `to` of the thread, read
// from their pages; `seen` holds what the members before `from` left.
std::vector<thread_section> read_sections(const std::string& dir, std::span<const std::int32_t> members,
                                          std::size_t from, std::size_t to, const parent_finder& parent,
                                          std::unordered_map<std::int32_t, member_seen>& seen) {
  std::vector<thread_section> sections;
  for (std::size_t i = from; i < to; ++i) {
    std::int32_t m = members[i];
    std::optional<std::string> page = read_whole_file(path_in_dir(dir, page_name(m)));
    thread_section section;
    section.number = m;
    if (page) section.fields = fields_from_page(*page);
    std::string key = strip_reply_prefix(section.fields.subject);
    // The thread's first member is never looked up. A member whose parent is not in `seen` keeps
    // depth 0 and shows its subject, so parents have to come before their replies in `members`.
    auto up = i == 0 ? seen.end() : seen.find(parent(m));
    if (up != seen.end()) {
      section.depth = up->second.depth + 1;
      section.shows_subject = key != up->second.subject_key;
    }
    // Recorded even when the page could not be read, so that replies to a member left out still
    // get their depth. The insertion may rehash the map, so `up` must not be used after it.
    seen[m] = member_seen{section.depth, std::move(key)};
    if (!page) continue;
    section.body = std::string(article_body(*page));
    sections.push_back(std::move(section));
  }
  return sections;
}

// Removes the parts from `from_part` on of a page that had `parts`, and
// with the first part its feed.
void remove_parts(const std::string& dir, std::int32_t first, std::int32_t from_part, std::int32_t parts) {
  // Going from 3 parts to 2 removes just the part with index 2; with `from_part` at or past
  // `parts` nothing happens. A file that is not there is no error, as the result of unlink is
  // ignored.
  for (std::int32_t k = from_part; k < parts; ++k)
    ::unlink(path_in_dir(dir, thread_page_name(first, k)).c_str());
  if (from_part == 0 && parts > 0) ::unlink(path_in_dir(dir, thread_feed_name(first)).c_str());
}

// Giving both ends makes lists of different length unequal instead of reading past the shorter
// one.
bool same_members(std::span<const std::int32_t> a, std::span<const std::int32_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// The one test for whether a thread gets a page, shared by the normal run and the updates so that
// they agree on which files should exist.
bool has_page(const thread_map& threads, std::int32_t first) {
  return threads.size_of(first) >= least_thread_page_messages;
}

// The first navigation block's end, and the line that closes its list.
constexpr std::string_view navigation_end = "\n<!-- reply=\"end\" -->\n";
constexpr std::string_view list_end = "</ul>\n";

}  // namespace

std::int32_t stored_parent(std::int32_t n) {
  const std::vector<reply_link>& replies = reply_list();
  // A binary search, so the reply list must be sorted by frommsgnum. It stops at the first entry
  // not below n, which may belong to a later message, hence the second comparison.
  auto found = std::lower_bound(replies.begin(), replies.end(), n,
                                [](const reply_link& link, std::int32_t m) { return link.frommsgnum < m; });
  if (found == replies.end() || found->frommsgnum != n) return -1;
  return found->msgnum;
}

// The sweep in write_thread_pages deletes on the strength of this test, so it is strict and leaves
// other files in the folder alone. "0003-2.html" splits into "0003" and "2" and passes;
// "003.html", "0003-.html" and "0003-2.atom" do not, since a feed has no parts.
bool is_thread_page_name(std::string_view name) {
  std::string_view stem;
  if (name.ends_with(".html"))
    stem = name.substr(0, name.size() - 5);
  else if (name.ends_with(".atom"))
    stem = name.substr(0, name.size() - 5);
  else
    return false;
  std::size_t dash = stem.find('-');
  std::string_view digits = stem.substr(0, dash);
  if (digits.size() < least_digits || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  if (dash == std::string_view::npos) return true;
  std::string_view part = stem.substr(dash + 1);
  return !name.ends_with(".atom") && !part.empty() &&
         part.find_first_not_of("0123456789") == std::string_view::npos;
}

void write_thread_page(const std::string& dir, std::span<const std::int32_t> members,
                       const thread_sources& sources) {
  thread_part part;
  // `members` must not be empty.
  part.first = members.front();
  part.messages = static_cast<std::int32_t>(members.size());
  part.parts = part_count(part.messages);
  if (settings.volume != "0") part.volume_list = "index.html";
  part.feed = settings.feed != 0;
  // Kept across the parts, which are therefore written in order: a reply in the second part finds
  // the depth and subject of a parent in the first.
  std::unordered_map<std::int32_t, member_seen> seen;
  for (part.part = 0; part.part < part.parts; ++part.part) {
    std::size_t from = static_cast<std::size_t>(part.part) * thread_part_messages;
    std::size_t to = std::min(members.size(), from + thread_part_messages);
    part.first_place = static_cast<std::int32_t>(from);
    std::vector<thread_section> sections = read_sections(dir, members, from, to, sources.parent, seen);
    // The subject is set with the first part and stays for the later ones. If the first message's
    // page could not be read, the front section is a reply, so its number is checked and the
    // subject left empty.
    if (part.part == 0)
      part.subject = sections.empty() || sections.front().number != part.first
                         ? std::string()
                         : sections.front().fields.subject;
    publish_file(path_in_dir(dir, thread_page_name(part.first, part.part)),
                 thread_page_text(part, sections, settings.label, settings.archives, settings.about));
  }
  if (part.feed) write_thread_feed(dir, settings.label, members, sources.feed);
}

void write_thread_pages(const std::string& dir, const thread_map& threads, const thread_sources& sources,
                        unsigned workers) {
  make_archive_dir(folder_path(dir), false);
  std::vector<std::int32_t> firsts;
  for (std::int32_t first : threads.firsts())
    if (has_page(threads, first)) firsts.push_back(first);
  std::atomic<std::size_t> next{0};
  // Each worker draws the next index from the shared counter, so no thread is written twice and a
  // worker with short threads simply takes more. `sources` is shared as well, so its functions are
  // called side by side.
  auto work = [&]() {
    for (std::size_t i = next++; i < firsts.size(); i = next++)
      write_thread_page(dir, threads.members(firsts[i]), sources);
  };
  std::vector<std::thread> helpers;
  // The calling thread works too, so one helper fewer is started: 8 workers and 3 threads to write
  // make 2 helpers, and 0 or 1 workers make none.
  for (unsigned k = 1; k < std::min<std::size_t>(workers, firsts.size()); ++k) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  // A page of an earlier run's thread would show messages twice, or ones
  // the archive no longer holds.
  std::set<std::string> written;
  for (std::int32_t first : firsts) {
    // These are bare file names, as the folder listing gives them, not the names with the folder
    // that write_thread_page publishes under.
    for (std::int32_t k = 0; k < part_count(threads.size_of(first)); ++k)
      written.insert(thread_page_file(first, k));
    if (settings.feed != 0) written.insert(thread_feed_file(first));
  }
  std::string folder = folder_path(dir);
  for (const std::string& name : directory_names(folder))
    if (is_thread_page_name(name) && written.count(name) == 0) ::unlink(path_in_dir(folder, name).c_str());
}

void patch_whole_thread_line(const std::string& dir, std::int32_t m, const std::string& href) {
  std::string path = path_in_dir(dir, page_name(m));
  std::optional<std::string> page = read_whole_file(path);
  if (!page) return;
  std::size_t start = page->find(navigation_end);
  if (start == std::string::npos) return;
  start += navigation_end.size();
  std::size_t end = start;
  std::size_t line_at = std::string::npos;
  // Goes line by line through the rest of the list, noting a whole-thread line if there is one,
  // and stops at the list's end, where a missing line is to go in. A last line without a newline
  // leaves the page as it is.
  while (end < page->size() && !std::string_view(*page).substr(end).starts_with(list_end)) {
    if (std::string_view(*page).substr(end).starts_with(whole_thread_start)) line_at = end;
    std::size_t next = page->find('\n', end);
    if (next == std::string::npos) return;
    end = next + 1;
  }
  std::string line;
  if (!href.empty()) append_whole_thread_line(line, href);
  std::string changed = *page;
  // The old line is replaced together with its newline, which the scan above has already found, so
  // an empty `line` removes it without leaving a blank one.
  if (line_at != std::string::npos)
    changed.replace(line_at, page->find('\n', line_at) + 1 - line_at, line);
  else
    changed.insert(end, line);
  // An unchanged page is not published again.
  if (changed != *page) publish_file(path, changed);
}

void update_thread_pages(const std::string& dir, const thread_map& before, const thread_map& after,
                         std::int32_t n, const thread_sources& sources) {
  make_archive_dir(folder_path(dir), false);
  std::vector<std::int32_t> changed;  // the first messages of the threads now, whose members changed
  std::set<std::int32_t> moved;       // the messages of every thread that changed, then or now
  std::vector<std::int32_t> gone;     // the first messages of threads that are no more
  // If thread 7 is joined to thread 3, the lists {3} and {7} become {3, 7}: this loop puts 3 in
  // `changed` and both in `moved`, and the next one finds 7 without members now and puts it in
  // `gone`.
  for (std::int32_t first : after.firsts()) {
    std::span<const std::int32_t> members = after.members(first);
    if (same_members(members, before.members(first))) continue;
    changed.push_back(first);
    moved.insert(members.begin(), members.end());
  }
  // The second pass, over the old threads, is what catches threads that are no more and messages
  // that left a thread.
  for (std::int32_t first : before.firsts()) {
    std::span<const std::int32_t> members = before.members(first);
    if (same_members(members, after.members(first))) continue;
    moved.insert(members.begin(), members.end());
    if (after.members(first).empty()) gone.push_back(first);
  }
  // Every summary is taken from the feeds as they were, before one of
  // them is rewritten or removed.
  if (settings.feed != 0)
    for (std::int32_t m : moved) sources.feed.summary_of(m);
  for (std::int32_t first : gone) remove_parts(dir, first, 0, part_count(before.size_of(first)));
  for (std::int32_t first : changed) {
    if (has_page(after, first)) write_thread_page(dir, after.members(first), sources);
    std::int32_t old_parts = part_count(before.size_of(first));
    // A thread now too short for a page counts as 0 parts, so remove_parts takes all its old files
    // and the feed. One that went from 3 parts to 2 loses the third, and a new thread has no old
    // parts to lose.
    std::int32_t parts = has_page(after, first) ? part_count(after.size_of(first)) : 0;
    remove_parts(dir, first, parts, old_parts);
  }
  for (std::int32_t m : moved) {
    // Message n is the one this run added, so its page is not patched; with n at -1 nothing is
    // skipped.
    if (m == n) continue;
    std::string href = whole_thread_href(after, m);
    // Comparing the links first spares reading the pages of messages whose section stayed in
    // place.
    if (href != whole_thread_href(before, m)) patch_whole_thread_line(dir, m, href);
  }
}

void rewrite_thread_pages_of(const std::string& dir, const thread_map& before, const thread_map& after,
                             const std::set<std::int32_t>& numbers) {
  // A set, so several numbers in one thread cause one rewrite.
  std::set<std::int32_t> firsts;
  for (std::int32_t n : numbers)
    if (std::int32_t first = after.first_of(n); first >= 0 && has_page(after, first)) firsts.insert(first);
  auto fields_of = [](std::int32_t m) -> std::optional<message_fields> {
    const message_entry* message = fetch_message(m);
    if (message == nullptr) return std::nullopt;
    return message->fields;
  };
  thread_sources sources{stored_parent, update_feed_source(dir, before, fields_of, nullptr)};
  // Every summary is taken before a feed is rewritten.
  if (settings.feed != 0)
    for (std::int32_t first : firsts)
      for (std::int32_t m : after.members(first)) sources.feed.summary_of(m);
  update_thread_pages(dir, before, after, -1, sources);
  // Covers the threads whose member lists are the same, which update_thread_pages passes over
  // although one of their article pages was rewritten.
  for (std::int32_t first : firsts) write_thread_page(dir, after.members(first), sources);
}
