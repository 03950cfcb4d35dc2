// Update runs of the corvane binary: an archive built one delivered message
// at a time, and deliveries that run at the same time.
#include <gtest/gtest.h>

#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/archive_tree.h"
#include "e2e/link_check.h"
#include "support/run_binary.h"
#include "support/split_mailbox.h"
#include "support/state_check.h"
#include "support/temp_dir.h"
#include "update/header_state.h"

namespace {

std::string fixture_mailbox() {
  return read_file(std::string(CORVANE_SOURCE_DIR) + "/tests/update/fixtures/arrivals.mbox");
}

run_result deliver(const std::string& home, const std::string& dir, const std::string& message) {
  return run_corvane({{"-u", "-i", "-d", dir, "-l", "devel"}, quiet_environment(home), message, ""});
}

std::string without_body(const std::string& page) {
  std::size_t start = page.find("<!-- body=\"start\" -->");
  std::size_t end = page.find("<!-- body=\"end\" -->");
  if (start == std::string::npos || end == std::string::npos) return page;
  return page.substr(0, start) + page.substr(end);
}

// A page of the incremental archive made comparable with the same page of
// one normal run, by undoing the differences that adding messages one at a
// time implies:
//  - a reply found by subject only is patched in as "Reply:", where a whole
//    run writes "Maybe reply:";
//  - a Next in thread link, once patched in, stays when a later message
//    slips in before it in the thread (page 1 links to 3 and still to 2);
//  - a page is written when its message arrives, so a reference to a
//    message that arrives later is never resolved on it (page 6 answers 7,
//    which was delivered after it: no "In reply to" line, no link in its
//    body).
std::string as_in_one_run(const std::string& name, std::string page) {
  static const std::map<std::string, std::vector<text_substitution>> fixups = {
      {"0001.html",
       {{"<li> <b>Next in thread:</b> <a href=\"0002.html\">Carol Diaz: \"Re: Plans for the 2.0 "
         "release\"</a>\n",
         ""}}},
      {"0004.html",
       {{"<li> <b>Reply:</b> <a href=\"0005.html\">", "<li> <b>Maybe reply:</b> <a href=\"0005.html\">"}}},
      {"0006.html",
       {{"<!-- nextthread=\"start\" -->\n",
         "<li> <b>In reply to:</b> <a href=\"0007.html\">Hugo: \"Late news\"</a>\n"
         "<!-- nextthread=\"start\" -->\n"}}},
  };
  auto fixup = fixups.find(name);
  if (fixup != fixups.end()) page = substitute(page, fixup->second);
  return name == "0006.html" ? without_body(page) : page;
}

TEST(UpdateRun, OneMessageAtATimeGivesTheArchiveOfOneRun) {
  scoped_temp_dir home, work;
  std::string mailbox = fixture_mailbox();
  std::string whole = work.file("whole"), pieces = work.file("pieces");
  write_file(work.file("mbox"), mailbox);
  run_result full = run_corvane(
      {{"-m", work.file("mbox"), "-d", whole, "-l", "devel"}, quiet_environment(home.path()), "", ""});
  ASSERT_EQ(full.status, 0) << full.err;
  std::vector<std::string> messages = split_messages(mailbox);
  ASSERT_EQ(messages.size(), 8u);
  for (const std::string& message : messages) {
    run_result added = deliver(home.path(), pieces, message);
    ASSERT_EQ(added.status, 0) << added.err;
  }
  ASSERT_EQ(file_names(pieces), file_names(whole));
  for (const std::string& name : file_names(whole)) {
    if (name == header_state_name) continue;
    SCOPED_TRACE(name);
    std::string expected = read_file(whole + "/" + name);
    if (name == "0006.html") expected = without_body(expected);
    EXPECT_EQ(first_difference(expected, as_in_one_run(name, read_file(pieces + "/" + name))), "");
  }
  EXPECT_EQ(broken_links(pieces), std::vector<std::string>{});
  // Each delivery took the older pages from the state file the one before
  // left, and that file still agrees with them.
  state_check check = check_header_state(pieces);
  EXPECT_EQ(check.faults, std::vector<std::string>{});
  EXPECT_GT(check.trusted, 0u);

  // A delivery without a message rewrites the indexes and touches no page.
  std::map<std::string, std::string> before;
  for (const std::string& name : file_names(pieces)) before[name] = read_file(pieces + "/" + name);
  run_result empty = deliver(home.path(), pieces, "");
  ASSERT_EQ(empty.status, 0) << empty.err;
  for (const std::string& name : file_names(pieces)) {
    if (name != header_state_name) {
      EXPECT_EQ(read_file(pieces + "/" + name), before[name]) << name;
    }
  }
}

// The line an update run shows while it writes the new page, with and
// without volumes alike: the percentage after every page whose number is a
// multiple of five; and what an empty input writes, which differs.
TEST(UpdateRun, ShowsWritingTheNewPageAlikeWithAndWithoutVolumes) {
  std::vector<std::string> messages = split_messages(fixture_mailbox());
  ASSERT_GE(messages.size(), 7u);
  auto writing_line = [](const std::string& out) {
    std::size_t start = out.find("Writing articles");
    return start == std::string::npos ? std::string("(none)")
                                      : out.substr(start, out.find('\n', start) + 1 - start);
  };
  for (const char* volume : {"0", "month"}) {
    SCOPED_TRACE(std::string("volume ") + volume);
    scoped_temp_dir home, work;
    std::string dir = work.file("archive");
    std::map<std::string, std::string> env = quiet_environment(home.path());
    env["CV_VOLUME"] = volume;
    // An empty input into a new folder: an archive without volumes gets its
    // indexes and state, of no page; one with volumes only its settings.
    std::string empty_dir = work.file("empty");
    ASSERT_EQ(run_corvane({{"-u", "-i", "-d", empty_dir}, env, "", ""}).status, 0);
    std::vector<std::string> flat_files{"author.html",    "headers.state", "index.html",
                                        "settings.state", "subject.html",  "thread.html"};
    std::vector<std::string> volume_files{"settings.state", "volumes.map", "volumes.state"};
    EXPECT_EQ(file_names(empty_dir), std::string(volume) == "0" ? flat_files : volume_files);
    for (std::size_t k = 0; k < 7; ++k) {
      run_result added = run_corvane({{"-u", "-i", "-d", dir}, env, messages[k], ""});
      ASSERT_EQ(added.status, 0) << added.err;
      std::string percent = k % 5 == 0 ? "\b\b\b\b100%" : "";
      EXPECT_EQ(writing_line(added.out),
                "Writing articles to \"" + dir + "\"...    " + percent + "\b\b\b\b    \n")
          << "page " << k;
    }
    // An empty input: an archive without volumes still rewrites its
    // indexes, and says it writes pages; one with volumes does nothing.
    run_result empty = run_corvane({{"-u", "-i", "-d", dir}, env, "", ""});
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(writing_line(empty.out), std::string(volume) == "0"
                                           ? "Writing articles to \"" + dir + "\"...    \b\b\b\b    \n"
                                           : "(none)");
  }
}

TEST(UpdateRun, ConcurrentDeliveriesEachAddOnePage) {
  constexpr int deliveries = 20;
  scoped_temp_dir home, work;
  std::string dir = work.file("archive");
  ASSERT_EQ(deliver(home.path(), dir, "").status, 0);  // an empty archive, as a list starts
  std::vector<run_result> results(deliveries);
  std::latch start(deliveries);
  std::vector<std::thread> threads;
  for (int k = 0; k < deliveries; ++k) {
    threads.emplace_back([&, k] {
      std::string message = "From sender" + std::to_string(k) +
                            "@example.org Mon Mar  2 09:" + std::to_string(10 + k) +
                            ":00 1998\nFrom: Sender " + std::to_string(k) + " <s" +
                            std::to_string(k) + "@example.org>\nSubject: Message " +
                            std::to_string(k) + "\nMessage-Id: <m" + std::to_string(k) +
                            "@example.org>\n\nBody " + std::to_string(k) + "\n";
      start.arrive_and_wait();
      results[k] = deliver(home.path(), dir, message);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int k = 0; k < deliveries; ++k) EXPECT_EQ(results[k].status, 0) << k << results[k].err;

  std::vector<std::string> expected_files;
  for (int n = 0; n < deliveries; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%.4d.html", n);
    expected_files.push_back(name);
  }
  for (const char* index : {"author.html", "headers.state", "index.html", "settings.state",
                            "subject.html", "thread.html"})
    expected_files.push_back(index);
  ASSERT_EQ(file_names(dir), expected_files);  // no temporary or lock files either
  EXPECT_EQ(check_header_state(dir).faults, std::vector<std::string>{});

  // Every message exactly once, and each page linked to its neighbours once
  // per navigation block.
  std::map<std::string, int> subjects;
  std::vector<std::string> subject_of(deliveries);
  for (int n = 0; n < deliveries; ++n) {
    std::string page = read_file(dir + "/" + expected_files[n]);
    std::size_t at = page.find("<!-- subject=\"") + 14;
    subject_of[n] = page.substr(at, page.find('"', at) - at);
    ++subjects[subject_of[n]];
  }
  ASSERT_EQ(subjects.size(), std::size_t{deliveries});
  auto count = [](const std::string& text, const std::string& part) {
    int found = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; ++at) ++found;
    return found;
  };
  for (int n = 0; n < deliveries; ++n) {
    SCOPED_TRACE(n);
    std::string page = read_file(dir + "/" + expected_files[n]);
    EXPECT_EQ(count(page, "<b>Next message:</b>"), n + 1 < deliveries ? 2 : 0);
    if (n + 1 < deliveries) {
      EXPECT_EQ(count(page, "<b>Next message:</b> <a href=\"" + expected_files[n + 1] + "\">"), 2);
    }
    EXPECT_EQ(count(page, "<b>Previous message:</b>"), n > 0 ? 2 : 0);
  }
  EXPECT_EQ(count(read_file(dir + "/index.html"), "<b>Messages:</b> 20\n"), 1);
  EXPECT_EQ(broken_links(dir), std::vector<std::string>{});
}

}  // namespace
