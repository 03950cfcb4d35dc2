// Random and adversarial message fields for differential tests: small
// pools of ids, subjects and dates so that equal texts, colons, quotes, high
// bytes and NULs meet often, and references into the messages made.
#ifndef CORVANE_TESTS_SUPPORT_RANDOM_MESSAGES_H
#define CORVANE_TESTS_SUPPORT_RANDOM_MESSAGES_H

#include <random>
#include <string>
#include <vector>

#include "store/store.h"

// Bytes that make colons, blanks, quotes, high bytes and NULs meet often.
const std::string alphabet = std::string("ab:: 0\"\xff\x80") + '\0';

// Makes `count` messages at a time; the same seed gives the same messages.
class message_maker {
 public:
  message_maker(unsigned seed, int pool) : random_(seed) {
    for (int i = 0; i < pool; ++i) {
      dates_.push_back(random_date());
      ids_.push_back(random_id());
      subjects_.push_back(random_subject());
    }
  }

  std::vector<message_fields> make(int count) {
    std::vector<message_fields> messages(static_cast<std::size_t>(count));
    for (message_fields& m : messages) {
      m.date = pick(dates_);
      m.name = pick(names_);
      m.email = "someone@example.org";
      m.msgid = pick(ids_);
      m.subject = pick(subjects_);
      m.fromdate = random_fromdate();
    }
    for (message_fields& m : messages) m.inreplyto = reference_into(messages);
    return messages;
  }

  // A reference as a reader might meet it: to some message's id, date or
  // subject (also the message's own, or a later one), wrapped dates, junk.
  std::string reference_into(const std::vector<message_fields>& messages) {
    const message_fields& target = messages[below(messages.size())];
    switch (below(11)) {
      case 0:
        return "";
      case 1:
      case 2:
        return target.msgid.empty() ? "<none@x>" : target.msgid;
      case 3:
        return target.date.empty() ? "x" : target.date;
      case 4:
        return target.date + "\"";
      case 5:
        return "On " + std::string(date_key(target.date)) + " (PST) wrote";
      case 6:
        return target.subject;
      case 7:
        return std::to_string(below(messages.size()));
      case 8:
        return random_text(1 + below(30));
      case 9:
        return random_text(below(4)) + ":" + random_text(below(4)) + ":" + random_text(below(4));
      default:
        return pick(dates_) + random_text(below(3));
    }
  }

  std::string random_text(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[below(alphabet.size())];
    return text;
  }

  std::size_t below(std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
  }

  std::string subject_key(const std::string& subject) {
    return below(3) == 0 ? subject.substr(below(subject.size() + 1)) : subject;
  }

 private:
  std::string pick(const std::vector<std::string>& pool) { return pool[below(pool.size())]; }

  std::string random_date() {
    static const std::vector<std::string> dates = {"Sun, 12 Jan 1997 10:23:45 -0500",
                                                   "Sun, 12 Jan 1997 10:23:45 -0800",
                                                   "Sun, 12 Jan 1997 10:23:45",
                                                   "12 Jan 1997 10:23",
                                                   "Mon, 3 Feb 1998 08:05:09 +0100",
                                                   "(no date)",
                                                   "",
                                                   "10:2",
                                                   "a:",
                                                   ":",
                                                   "x:y:z",
                                                   "nocolon",
                                                   "Mon"};
    if (below(2) == 0) return dates[below(dates.size())];
    return random_text(below(12));
  }

  std::string random_id() {
    static const std::vector<std::string> ids = {
        "<1@x>", "<2@x>", "", "<a:b:c@x>", "a:b:c", "12 Jan 1997 10:23:45", "Mon", ":"};
    if (below(2) == 0) return ids[below(ids.size())];
    return random_text(1 + below(8));
  }

  std::string random_subject() {
    static const std::vector<std::string> subjects = {
        "Hello", "Re: Hello", "(no subject)", "a:b:c", "x:y:z", "Sun, 12 Jan 1997 10:23:45",
        "10:2",  "Mon"};
    if (below(2) == 0) return subjects[below(subjects.size())];
    return random_text(1 + below(10));
  }

  // Separator dates with many equal seconds, some before 1970, some
  // unreadable (they sort as now).
  std::string random_fromdate() {
    static const char* const days[] = {" 1", "15", "31", "xx"};
    static const char* const years[] = {"1998", "1960", "2003", "2040"};
    switch (below(6)) {
      case 0:
        return "";
      case 1:
        return "garbage";
      default:
        return std::string("Mon Jun ") + days[below(4)] + " 08:0" + std::to_string(below(3)) +
               ":09 " + years[below(4)] + " UTC";
    }
  }

  std::mt19937 random_;
  std::vector<std::string> dates_, ids_, subjects_;
  const std::vector<std::string> names_ = {"alice", "Alice",        "ALICE", "bob", "Bob", "_x",
                                           "[x",    "\xc3\xa9lise", "",      "zed", "Zed", "a"};
};


#endif
