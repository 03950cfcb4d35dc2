/*
 * Builds and publishes the feed of one thread, taking message fields and summaries through a pair
 * of callbacks so that one writer serves two kinds of run. One source looks both up in the store;
 * the other takes fields from its caller and old summaries from feeds in the archive directory.
 * The writer drops members that are unknown or removed, sorts the others newest first and gives
 * each an entry id.
 */
#include "thread_pages/thread_feed.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "archive_dir/page_names.h"
#include "dates/clock.h"
#include "feed/feed_writer.h"
#include "store/message_date.h"
#include "store/removed_messages.h"

namespace {

// A member with what its entry is made of.
struct dated_member {
  std::int32_t number;
  message_fields fields;
  std::int64_t seconds;
};

// The date the date index orders a message by; an unreadable one sorts
// as the run's now.
std::int64_t ordering_seconds(const message_fields& fields) {
  std::int64_t seconds = message_date(fields);
  return seconds != 0 ? seconds : now_date_number();
}

}  // namespace

thread_feed_source store_feed_source() {
  return {[](std::int32_t n) -> std::optional<message_fields> {
            const message_entry* message = fetch_message(n);
            if (message == nullptr) return std::nullopt;
            return message->fields;
          },
          [](std::int32_t n) -> std::string {
            const message_entry* message = fetch_message(n);
            return message != nullptr ? feed_summary(*message) : std::string();
          }};
}

// `before` is captured by reference and must outlive the returned source; the summary of `fresh`
// is computed at once, so `fresh` itself need not.
thread_feed_source update_feed_source(const std::string& dir, const thread_map& before,
                                      std::function<std::optional<message_fields>(std::int32_t)> fields_of,
                                      const message_entry* fresh) {
  // The feeds read so far by name; shared by the copies of the source.
  auto feeds = std::make_shared<std::map<std::string, std::map<std::string, std::string>>>();
  auto summaries_in = [dir, feeds](const std::string& name) -> const std::map<std::string, std::string>& {
    auto found = feeds->find(name);
    // Each feed is read once per name; references into a std::map stay valid when later names are
    // added.
    if (found == feeds->end()) found = feeds->emplace(name, read_old_summaries(path_in_dir(dir, name))).first;
    return found->second;
  };
  std::string fresh_summary = fresh != nullptr ? feed_summary(*fresh) : std::string();
  std::int32_t n = fresh != nullptr ? fresh->number : -1;
  auto summary_of = [&before, summaries_in, fresh_summary, n](std::int32_t m) -> std::string {
    if (m == n) return fresh_summary;
    std::string page = page_name(m);
    // The feed of the thread m had in `before` is tried first; the archive feed serves messages in
    // no thread or not found there.
    std::int32_t first = before.first_of(m);
    if (first >= 0) {
      const std::map<std::string, std::string>& thread = summaries_in(thread_feed_name(first));
      if (auto found = thread.find(page); found != thread.end()) return found->second;
    }
    const std::map<std::string, std::string>& archive = summaries_in(feed_file);
    auto found = archive.find(page);
    return found != archive.end() ? found->second : std::string();
  };
  return {std::move(fields_of), summary_of};
}

void write_thread_feed(const std::string& dir, const std::string& label,
                       std::span<const std::int32_t> members, const thread_feed_source& source) {
  std::vector<dated_member> dated;
  for (std::int32_t m : members)
    if (std::optional<message_fields> fields = source.fields_of(m); fields && !is_removed(*fields)) {
      // Computed first, because the next line moves the fields away.
      std::int64_t seconds = ordering_seconds(*fields);
      dated.push_back({m, std::move(*fields), seconds});
    }
  // `members` must not be empty, though `dated` may be; the feed is then published without
  // entries.
  std::int32_t first = members.front();
  feed_head head;
  head.title = label;
  // Has to run before the sort, while `dated` is still in thread order; if the first message was
  // dropped, the title is the label alone.
  if (!dated.empty() && dated.front().number == first) head.title += ": " + dated.front().fields.subject;
  head.id = archive_feed_id(label) + ":" + thread_page_name(first, 0);
  head.alternate = thread_page_file(first, 0);
  head.self = thread_feed_file(first);
  head.up = "../";
  std::sort(dated.begin(), dated.end(), [](const dated_member& a, const dated_member& b) {
    // Equal dates go by higher number: seconds 50, 70, 70 for messages 0, 1, 2 give the order 2,
    // 1, 0.
    return a.seconds != b.seconds ? a.seconds > b.seconds : a.number > b.number;
  });
  std::vector<feed_entry> entries;
  std::set<std::string> ids_taken;
  for (const dated_member& member : dated) {
    // The entry points into `dated`, which must stay unchanged until feed_text has run.
    feed_entry entry{member.number, &member.fields, member.seconds,
                     entry_id(member.fields.msgid, member.number, head.id), source.summary_of(member.number)};
    // When an id repeats, the entry sorted first keeps it and the later one gets an id made
    // without its msgid.
    if (!ids_taken.insert(entry.id).second) entry.id = entry_id("", member.number, head.id);
    entries.push_back(std::move(entry));
  }
  publish_file(path_in_dir(dir, thread_feed_name(first)), feed_text(head, entries));
}
