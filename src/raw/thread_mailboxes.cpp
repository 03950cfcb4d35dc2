/*
 * Builds one mailbox per thread by joining its messages in member order, each taken from the store
 * when this run holds it, else from its saved file and separator file. A full run writes every
 * mailbox and then clears leftovers, while adding or removing messages compares the thread maps
 * before and after and rewrites only the threads concerned. In both of those the separator files
 * are changed before saved_messages is asked for anything, because it reads older lines from them.
 */
#include "raw/thread_mailboxes.h"

#include <unistd.h>

#include <algorithm>
#include <set>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "archive_dir/page_names.h"
#include "mailbox/body_reread.h"
#include "mailbox/from_quoting.h"
#include "raw/mailbox_form.h"

namespace {

constexpr std::string_view mailbox_end = ".mbox";
constexpr std::size_t least_digits = 4;

std::string folder_path(const std::string& dir) { return path_in_dir(dir, thread_folder); }

bool write_thread_mailbox(const std::string& dir, std::int32_t first, std::span<const std::int32_t> members,
                          saved_messages& messages, const raw_file_writer& write) {
  std::string text;
  append_thread_mailbox(text, members, messages);
  return write(path_in_dir(dir, thread_mailbox_name(first)), text);
}

// Writes the separator files and the mailbox of every thread of `threads`
// with `write`, adding the names written to `written`; false as soon as a
// file fails.
bool write_every_mailbox(const std::string& dir, const thread_map& threads, std::int32_t last,
                         std::set<std::string>& written, const raw_file_writer& write) {
  if (!write_separator_files(dir, last, written, write)) return false;
  saved_messages messages(dir);
  for (std::int32_t first : threads.firsts()) {
    if (!write_thread_mailbox(dir, first, threads.members(first), messages, write)) return false;
    written.insert(thread_mailbox_name(first));
  }
  return true;
}

// Order counts as well as content; the form of std::equal with both ends also tells lists of
// different length apart.
bool same_members(std::span<const std::int32_t> a, std::span<const std::int32_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

bool is_thread_mailbox_name(std::string_view name) {
  if (!name.ends_with(mailbox_end)) return false;
  std::string_view digits = name.substr(0, name.size() - mailbox_end.size());
  // "0012.mbox" passes and "12.mbox" does not. write_thread_mailboxes deletes by this test, so
  // loosening it would put other files in the folder at risk.
  return digits.size() >= least_digits && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<raw_message> saved_messages::find(std::int32_t n) {
  if (const raw_message* kept = fetch_raw_message(n)) {
    if (!kept->in_mailbox) return *kept;
    // The store has only the place of this text, so it is read anew. read_again_ holds one such
    // text at a time and the next call may overwrite it: use up a message before finding another,
    // as append_thread_mailbox does.
    read_again_ = sent_text_of(*fetch_message(n), *kept);
    return raw_message{kept->separator, read_again_};
  }
  auto found = texts_.find(n);
  if (found == texts_.end()) {
    std::optional<std::string> text = read_whole_file(path_in_dir(dir_, saved_message_name(n)));
    // No saved file means no message, and the thread's mailbox is written without it; a missing
    // separator line alone only brings in stand_in_separator.
    if (!text) return std::nullopt;
    found = texts_.emplace(n, std::move(*text)).first;
  }
  std::string_view separator = separators_.separator(n);
  return raw_message{separator.empty() ? stand_in_separator : separator, found->second};
}

void append_thread_mailbox(std::string& out, std::span<const std::int32_t> members,
                           saved_messages& messages) {
  for (std::int32_t n : members) {
    std::optional<raw_message> message = messages.find(n);
    if (!message) continue;
    out += mailbox_separator(message->separator);
    append_mailbox_text(out, message->text);
    // The next separator line must begin a line of its own.
    if (!message->text.ends_with('\n')) out += '\n';
  }
}

void write_thread_mailboxes(const std::string& dir, const thread_map& threads) {
  make_archive_dir(folder_path(dir));
  std::set<std::string> written;
  // The result needs no check: publish_whole_file ends the run on failure, so the clearing below
  // works from a complete `written`.
  write_every_mailbox(dir, threads, store.last_message_number, written, publish_whole_file);
  // A mailbox of an earlier run's thread would offer messages twice, or
  // ones the archive no longer holds.
  std::string folder = folder_path(dir);
  for (const std::string& name : directory_names(folder)) {
    if (!is_thread_mailbox_name(name) && !is_separator_file_name(name)) continue;
    // `written` holds names with the thread folder in front, the directory listing bare ones,
    // hence the prefix.
    if (written.count(std::string(thread_folder) + "/" + name) == 0) ::unlink(path_in_dir(folder, name).c_str());
  }
}

std::string write_new_thread_mailboxes(const std::string& dir, const thread_map& threads, std::int32_t last) {
  std::string failure;
  auto write = [&failure](const std::string& path, std::string_view text) {
    // write_every_mailbox stops at the first false, so no later success can clear the failure kept
    // here.
    failure = write_new_file(path, text).failure;
    return failure.empty();
  };
  std::set<std::string> written;
  write_every_mailbox(dir, threads, last, written, write);
  return failure;
}

void update_thread_mailboxes(const std::string& dir, const thread_map& before, const thread_map& after,
                             std::int32_t n) {
  const raw_message* added = fetch_raw_message(n);
  if (added == nullptr) return;
  make_archive_dir(folder_path(dir));
  // This drops the lines after n's in its file, so n must be the newest message there.
  set_separator(dir, n, added->separator);
  saved_messages messages(dir);
  for (std::int32_t first : after.firsts()) {
    std::span<const std::int32_t> members = after.members(first);
    // When message 8 joins {3, 5}, mailbox 3 is written again, while a thread with the same
    // members keeps its file.
    if (!same_members(members, before.members(first)))
      write_thread_mailbox(dir, first, members, messages, publish_whole_file);
  }
  // A thread that was joined to another no longer has its old first message as a first, so its
  // mailbox goes. This comes after the writing, so its messages are already in their new mailbox.
  for (std::int32_t first : before.firsts()) {
    if (after.members(first).empty()) ::unlink(path_in_dir(dir, thread_mailbox_name(first)).c_str());
  }
}

void drop_from_thread_mailboxes(const std::string& dir, const thread_map& before,
                                const thread_map& after, const std::set<std::int32_t>& removed) {
  for (std::int32_t n : removed) forget_separator(dir, n);
  saved_messages messages(dir);
  std::set<std::int32_t> firsts;
  // A removed message can still be a member in `after`; the lists then compare equal though the
  // mailbox has to change, so these threads are written regardless.
  for (std::int32_t n : removed) firsts.insert(after.first_of(n));
  for (std::int32_t first : after.firsts())
    if (firsts.count(first) != 0 || !same_members(after.members(first), before.members(first)))
      write_thread_mailbox(dir, first, after.members(first), messages, publish_whole_file);
  for (std::int32_t first : before.firsts())
    if (after.members(first).empty()) ::unlink(path_in_dir(dir, thread_mailbox_name(first)).c_str());
}
