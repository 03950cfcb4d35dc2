// Runs with one thread and with several give the same archive, the same
// progress text and, when a file cannot be written, the same failure.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "e2e/archive_tree.h"
#include "support/run_binary.h"
#include "support/state_check.h"
#include "support/temp_dir.h"
#include "update/header_state.h"

namespace {

std::string source_file(const std::string& relative) {
  return std::string(CORVANE_SOURCE_DIR) + "/" + relative;
}

constexpr const char* thread_counts[] = {"1", "2", "7"};

run_result convert(const std::string& home, const std::string& mbox, const std::string& dir,
                   const char* threads, const char* mime = "0", const char* search = "0",
                   const char* volume = "0") {
  std::map<std::string, std::string> env = quiet_environment(home);
  env["CV_VOLUME"] = volume;
  env["CV_THREADS"] = threads;
  env["CV_MIME"] = mime;
  env["CV_SEARCH"] = search;
  return run_corvane({{"-c", "NONE", "-m", mbox, "-d", dir, "-l", "threads"}, env, "", ""});
}

TEST(Threads, EveryThreadCountGivesTheSameArchiveAndProgress) {
  // Plain mail, and modern mail read with the MIME library (attachments
  // saved beside the pages), also with the search index, whose words are
  // gathered while the pages are written and whose files are made side
  // by side.
  // Volumes too, whose indexes are written folder by folder.
  struct {
    const char* mbox;
    const char* mime;
    const char* search;
    const char* volume = "0";
  } mailboxes[] = {{"examples/sample.mbox", "0", "0"},
                   {"tests/update/fixtures/arrivals.mbox", "0", "0"},
                   {"tests/e2e/mime/input.mbox", "1", "0"},
                   {"tests/e2e/mime/input.mbox", "1", "1"},
                   {"examples/sample.mbox", "0", "1", "year"}};
  for (const auto& [mbox, mime, search, volume] : mailboxes) {
    SCOPED_TRACE(std::string(mbox) + " search " + search + " volume " + volume);
    scoped_temp_dir home, work;
    run_result single =
        convert(home.path(), source_file(mbox), work.file("1"), "1", mime, search, volume);
    ASSERT_EQ(single.status, 0) << single.err;
    for (const char* threads : thread_counts) {
      SCOPED_TRACE(threads);
      std::string dir = work.file(std::string("t") + threads);
      run_result run = convert(home.path(), source_file(mbox), dir, threads, mime, search, volume);
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(substitute(run.out, {{dir, work.file("1")}}), single.out);
      EXPECT_EQ(compare_trees(work.file("1"), dir, {}), "");
      // The header state, which the trees leave out, lists every page as
      // reading it gives, whichever thread wrote it.
      if (std::string(volume) == "0") {
        // Pages written in the clock tick of the state file are not taken
        // from it: the file is made a minute younger, so that every page is.
        std::string state_file = dir + "/" + std::string(header_state_name);
        struct timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, state_file.c_str(), later, 0), 0);
        state_check state = check_header_state(dir);
        EXPECT_EQ(state.faults, std::vector<std::string>{});
        EXPECT_GT(state.trusted, 0u);
      }
      for (const char* index : {"/1998/index.html", "/1998/thread.html", "/1998/subject.html",
                                "/1998/author.html"})
        EXPECT_EQ(read_file(work.file("1") + index), read_file(dir + index)) << index;
    }
  }
}

// A page or an index cannot be published (a directory stands at its
// name): the run fails there, with the files before it published and no
// temporary file left, whatever the count.
TEST(Threads, FailureComesAsInOneThread) {
  for (const char* blocked : {"0003.html", "thread.html"}) {
    SCOPED_TRACE(blocked);
    scoped_temp_dir home, work;
    std::vector<std::string> reports;
    for (const char* threads : thread_counts) {
      SCOPED_TRACE(threads);
      std::string dir = work.file(threads);
      ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
      ASSERT_EQ(::mkdir((dir + "/" + blocked).c_str(), 0755), 0);
      write_file(dir + "/" + blocked + "/keep", "x");
      run_result run = convert(home.path(), source_file("examples/sample.mbox"), dir, threads);
      EXPECT_EQ(run.status, 255);
      std::string names;
      for (const std::string& name : file_names(dir)) names += name + " ";
      reports.push_back(substitute(run.out + run.err, {{dir, "DIR"}}) + names);
    }
    EXPECT_NE(reports[0].find("Couldn't write \"DIR/" + std::string(blocked) + "\""),
              std::string::npos)
        << reports[0];
    EXPECT_NE(reports[0].find("0002.html "), std::string::npos) << reports[0];
    for (const std::string& report : reports) EXPECT_EQ(report, reports[0]);
  }
}

}  // namespace
