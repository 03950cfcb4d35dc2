// The mailboxes of whole threads (settings.raw): "t/NNNN.mbox", NNNN the
// number of the thread's first message, holding its messages in the thread
// index's order, each after its separator line and quoted as mboxrd, in
// the form mail programs, git mailsplit and git am read (mailbox_form.h):
// they read back the messages as the saved message files hold them, with
// LF line ends.
//
// A normal run writes the mailbox of every thread and removes the thread
// folder's mailboxes and separator files that it did not write; an update
// run rewrites only the mailboxes whose messages changed. Messages in no
// thread have no mailbox.
#ifndef CORVANE_RAW_THREAD_MAILBOXES_H
#define CORVANE_RAW_THREAD_MAILBOXES_H

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "raw/separator_files.h"
#include "store/store.h"
#include "store/thread_map.h"

// True when `name`, a file name in the thread folder, is one of a thread
// mailbox (four or more digits, ".mbox").
bool is_thread_mailbox_name(std::string_view name);

// The messages kept as sent, wherever a run finds them: in the store for
// the messages this run read from a mailbox, else in the archive's saved
// message files and separator files.
class saved_messages {
 public:
  explicit saved_messages(const std::string& dir) : dir_(dir), separators_(dir) {}

  // Message n's separator line and text, or nullopt when neither the store
  // nor the archive holds its text. A separator line that is not known is
  // stand_in_separator. A text read again from the mailbox file lives
  // until the next call.
  std::optional<raw_message> find(std::int32_t n);

 private:
  std::string dir_;
  separator_reader separators_;
  std::map<std::int32_t, std::string> texts_;  // saved message files read so far
  std::string read_again_;                     // the last text read from the mailbox file
};

// Appends the mailbox of the messages `members` to `out`: for each, its
// separator line (mailbox_separator), its text with LF line ends quoted as
// mboxrd (append_mailbox_text) and a newline when the text does not end in
// one. Members `messages` does not
// find are left out.
void append_thread_mailbox(std::string& out, std::span<const std::int32_t> members,
                           saved_messages& messages);

// A normal run: makes the thread folder, writes the separator files of
// every message of the store and the mailbox of every thread of `threads`,
// and removes every other thread mailbox and separator file in the folder.
void write_thread_mailboxes(const std::string& dir, const thread_map& threads);

// The same as write_thread_mailboxes for messages 0 to `last` into a
// thread folder made empty in a fresh build (building_fresh()), from a
// thread that may not end the run, beside the pages: each file is created
// under its own name (write_new_file), and the first that fails stops the
// writing and gives the message the run is to end with; "" when every file
// was written. It reads only the store and `threads`.
// REQUIRES: the thread folder exists and is empty.
std::string write_new_thread_mailboxes(const std::string& dir, const thread_map& threads, std::int32_t last);

// An update run that added message n: sets its separator line, writes the
// mailbox of every thread of `after` whose members differ from those of the
// same first message in `before` (n's thread, and any that n took messages
// from), and removes the mailboxes of the first messages of `before` that
// no longer start a thread.
void update_thread_mailboxes(const std::string& dir, const thread_map& before, const thread_map& after,
                             std::int32_t n);

// A run that removed the messages `removed`, whose saved message files are
// gone: forgets their separator lines, writes again the mailboxes of their
// threads in `after` and of every thread whose members differ from those
// of the same first message in `before`, and removes the mailboxes of the
// first messages of `before` that no longer start a thread.
void drop_from_thread_mailboxes(const std::string& dir, const thread_map& before,
                                const thread_map& after, const std::set<std::int32_t>& removed);

#endif
