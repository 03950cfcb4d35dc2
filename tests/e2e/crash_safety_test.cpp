// Runs killed with SIGKILL at random moments: whatever moment the kill
// hits, every page the archive shows is complete, and one normal run after
// the kills gives the archive an uninterrupted run gives.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "e2e/archive_tree.h"
#include "support/run_binary.h"
#include "support/state_check.h"
#include "support/temp_dir.h"
#include "archive_dir/settings_state.h"
#include "update/header_state.h"

namespace {

constexpr int message_count = 2000;
constexpr int normal_kills = 8;
constexpr int update_kills = 4;

const char* const index_names[] = {"index.html", "thread.html", "subject.html", "author.html"};
const char* const header_keys[] = {"received", "sent", "name",     "email",
                                   "subject",  "id",   "inreplyto"};

// A mailbox of threads: every fifth message starts one, the others answer
// the message before; bodies of 1 to 40 lines with quotes, links and a
// signature, now and then a line longer than a page line piece.
std::string thread_mailbox() {
  std::string mbox;
  for (int i = 0; i < message_count; ++i) {
    std::string n = std::to_string(i);
    std::string sender = "user" + std::to_string(i % 37);
    std::string day = std::to_string(1 + i % 28);
    std::string topic = "Topic " + std::to_string(i / 5);
    mbox += "From " + sender + "@example.org Mon Jan " + day + " 10:00:00 2001\n";
    mbox += "From: Person " + std::to_string(i % 37) + " <" + sender + "@example.org>\n";
    mbox += "Date: Mon, " + day + " Jan 2001 10:" + std::to_string(10 + i % 50) + ":00 +0000\n";
    mbox += "Subject: " + std::string(i % 5 == 0 ? "" : "Re: ") + topic + "\n";
    mbox += "Message-Id: <m" + n + "@example.org>\n";
    if (i % 5 != 0) mbox += "In-Reply-To: <m" + std::to_string(i - 1) + "@example.org>\n";
    mbox += "\n";
    if (i % 5 != 0) mbox += "> quoted words of message " + std::to_string(i - 1) + "\n";
    for (int line = 0; line < 1 + i % 40; ++line)
      mbox += "Line " + std::to_string(line) + " about http://example.org/" + n + " & <more>\n";
    if (i % 97 == 0) mbox += std::string(2500, 'x') + "\n";
    mbox += "-- \n" + sender + "\n\n";
  }
  return mbox;
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

bool is_index_name(const std::string& name) {
  for (const char* index : index_names)
    if (name == index) return true;
  return false;
}

// What is wrong with a page as a reader would see it; "" for a whole page.
std::string page_fault(const std::string& name, const std::string& page) {
  if (is_index_name(name)) {
    if (!page.starts_with("<title>")) return "index without its title";
    if (!ends_with(page, "</a>.</i>\n")) return "index without its footer";
    return "";
  }
  std::size_t start = 0;
  for (const char* key : header_keys) {
    std::size_t end = page.find('\n', start);
    if (end == std::string::npos) return "fewer than seven header lines";
    std::string line = page.substr(start, end - start);
    if (!line.starts_with(std::string("<!-- ") + key + "=\"") || !ends_with(line, "\" -->"))
      return "header line " + std::string(key) + " is \"" + line + "\"";
    start = end + 1;
  }
  for (const char* marker : {"<!-- next=\"start\" -->\n", "<!-- nextthread=\"start\" -->\n",
                             "<!-- reply=\"end\" -->\n"}) {
    if (occurrences(page, marker) != 2) return std::string("not two of ") + marker;
  }
  if (occurrences(page, "<!-- body=\"end\" -->\n") != 1) return "no end of body";
  if (!ends_with(page, "<!-- reply=\"end\" -->\n</ul>\n")) return "cut short";
  return "";
}

// Every fault of the pages of `dir`: "<name>: <fault>", any file whose
// name ends in ".html" that is not a page of the archive, and every page
// that the header state file gets wrong.
std::vector<std::string> archive_faults(const std::string& dir) {
  std::vector<std::string> faults = check_header_state(dir).faults;
  for (const std::string& name : file_names(dir)) {
    if (!ends_with(name, ".html")) {
      if (!name.starts_with(".") && name != header_state_name && name != settings_state_name)
        faults.push_back(name + ": not a page");
      continue;
    }
    std::string fault = page_fault(name, read_file(dir + "/" + name));
    if (!fault.empty()) faults.push_back(name + ": " + fault);
  }
  return faults;
}

// The folders in `dir` that new archives were being built in.
std::vector<std::string> new_folders(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.find(".corvane-new-") != std::string::npos) names.push_back(name);
  }
  return names;
}

std::vector<std::string> html_names(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : file_names(dir))
    if (ends_with(name, ".html")) names.push_back(name);
  return names;
}

class CrashSafety : public ::testing::Test {
 protected:
  void SetUp() override { write_file(mbox_, thread_mailbox()); }

  run_request normal_run(const std::string& dir, bool overwrite) const {
    std::vector<std::string> args{"-c", "NONE", "-m", mbox_, "-d", dir, "-l", "crash"};
    if (overwrite) args.push_back("-x");
    return {args, quiet_environment(home_.path()), "", ""};
  }

  scoped_temp_dir home_;
  scoped_temp_dir work_;
  std::string mbox_ = work_.file("mbox");
};

TEST_F(CrashSafety, KilledRunsLeaveOnlyWholePagesAndTheNextRunCompletesThem) {
  std::string reference = work_.file("reference");
  auto started = std::chrono::steady_clock::now();
  run_result whole = run_corvane(normal_run(reference, false));
  auto run_time = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  ASSERT_EQ(whole.status, 0) << whole.err;
  ASSERT_EQ(archive_faults(reference), std::vector<std::string>{});

  unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::int64_t> moment(run_time.count() / 20,
                                                     run_time.count() * 19 / 20);
  std::string crashed = work_.file("crashed");
  int killed = 0;
  // A run that ends before its kill (the machine got faster than when the
  // whole run was timed, as when other tests run beside this one) halves
  // the later delays, and a few more attempts make up for it.
  std::int64_t shrink = 1;
  for (int attempt = 0; attempt < 3 * normal_kills && killed < normal_kills; ++attempt) {
    // Odd attempts overwrite, so pages are replaced as well as added.
    pid_t child = start_corvane(normal_run(crashed, attempt % 2 == 1));
    std::chrono::microseconds delay(moment(random) / shrink);
    SCOPED_TRACE("attempt " + std::to_string(attempt) + ", killed after " +
                 std::to_string(delay.count()) + " us");
    if (kill_after(child, delay))
      ++killed;
    else
      shrink *= 2;
    EXPECT_EQ(archive_faults(crashed), std::vector<std::string>{});
    // Until a run completes, the archive is built out of sight: there is
    // none, or all of it.
    std::vector<std::string> pages = html_names(crashed);
    if (!pages.empty()) {
      EXPECT_EQ(pages, html_names(reference));
    }
  }
  // The kills fall inside the time a whole run took, so most hit a run.
  EXPECT_GE(killed, normal_kills / 2);

  run_result after = run_corvane(normal_run(crashed, false));
  ASSERT_EQ(after.status, 0) << after.err;
  // The folders of killed builds are gone once a build completed.
  EXPECT_EQ(new_folders(work_.path()), std::vector<std::string>{});
  ASSERT_EQ(html_names(crashed), html_names(reference));
  for (const std::string& name : html_names(reference)) {
    SCOPED_TRACE(name);
    EXPECT_EQ(first_difference(read_file(reference + "/" + name), read_file(crashed + "/" + name)),
              "");
  }

  // Update runs patch older pages in place: killed, they leave whole pages too.
  std::string last = std::to_string(message_count - 1);
  std::string message =
      "From new@example.org Tue Jan 30 10:00:00 2001\nFrom: New <new@example.org>\n"
      "Subject: Re: Topic " +
      std::to_string((message_count - 1) / 5) + "\nMessage-Id: <new@example.org>\nIn-Reply-To: <m" +
      last +
      "@example.org>\n"
      "\nA late answer.\n";
  write_file(work_.file("message"), message);
  std::vector<std::string> update_args{"-c", "NONE",  "-u", "-m",   work_.file("message"),
                                       "-d", crashed, "-l", "crash"};
  for (int attempt = 0; attempt < update_kills; ++attempt) {
    pid_t child = start_corvane({update_args, quiet_environment(home_.path()), "", ""});
    std::chrono::microseconds delay(moment(random) / 4);
    SCOPED_TRACE("update attempt " + std::to_string(attempt));
    kill_after(child, delay);
    EXPECT_EQ(archive_faults(crashed), std::vector<std::string>{});
  }
  run_result update = run_corvane({update_args, quiet_environment(home_.path()), "", ""});
  ASSERT_EQ(update.status, 0) << update.err;
  EXPECT_EQ(archive_faults(crashed), std::vector<std::string>{});
  // The run after the kills left a state file that agrees with its pages
  // and vouches for most of them.
  EXPECT_GT(check_header_state(crashed).trusted, std::size_t{message_count / 2});
  // The answered page was patched: nothing answered it before.
  EXPECT_NE(read_file(crashed + "/" + last + ".html").find("<li> <b>Reply:</b>"),
            std::string::npos);
}

}  // namespace
