// Update runs with the header state file in every condition it can be
// found in: each gives the archive that reading every page gives, and
// leaves a state file that agrees with the pages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/archive_tree.h"
#include "support/run_binary.h"
#include "support/state_check.h"
#include "support/temp_dir.h"
#include "update/header_state.h"

namespace {

std::string fixture_mailbox() {
  return read_file(std::string(CORVANE_SOURCE_DIR) + "/tests/update/fixtures/arrivals.mbox");
}

// The mailbox up to its last message, and that last message.
std::pair<std::string, std::string> split_last(const std::string& mailbox) {
  std::size_t last = mailbox.rfind("\nFrom ") + 1;
  return {mailbox.substr(0, last), mailbox.substr(last)};
}

struct timespec modification_time(const std::string& path) {
  struct stat status;
  ::stat(path.c_str(), &status);
  return status.st_mtim;
}

void set_modification_time(const std::string& path, struct timespec time) {
  struct timespec times[2] = {{0, UTIME_OMIT}, time};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Changes the first letter of the subject in the page's header comment in
// place: same size, same inode, a new modification time.
void edit_subject(const std::string& page) {
  std::string text = read_file(page);
  std::size_t at = text.find("<!-- subject=\"") + 14;
  text[at] = text[at] == 'X' ? 'Y' : 'X';
  std::filesystem::resize_file(page, 0);  // keeps the inode, unlike a new file
  FILE* out = std::fopen(page.c_str(), "r+");
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
}

class StateFileRun : public testing::Test {
 protected:
  void SetUp() override {
    std::tie(earlier_, last_) = split_last(fixture_mailbox());
    write_file(work_.file("mbox"), earlier_);
  }

  run_result normal_run(const std::string& dir) const {
    return run_corvane({{"-c", "NONE", "-m", work_.file("mbox"), "-d", dir, "-l", "devel"},
                        quiet_environment(home_.path()), "", ""});
  }

  run_result update_run(const std::string& dir) const {
    return run_corvane({{"-c", "NONE", "-u", "-i", "-d", dir, "-l", "devel"},
                        quiet_environment(home_.path()), last_, ""});
  }

  std::string state(const std::string& dir) const {
    return dir + "/" + std::string(header_state_name);
  }

  scoped_temp_dir home_, work_;
  std::string earlier_, last_;
};

// Each case changes the archive after a normal run, the same way in both
// copies, and removes the state file from the reference copy, whose update
// run therefore reads every page.
TEST_F(StateFileRun, UpdateGivesTheArchiveOfReadingEveryPage) {
  struct {
    const char* label;
    std::function<void(const std::string& dir)> change;  // applied to both copies
    std::function<void(const std::string& dir)> damage;   // applied to the state copy only
  } cases[] = {
      {"state file in place", [](const std::string&) {}, [](const std::string&) {}},
      {"state file missing, as in an archive made before it",
       [](const std::string&) {},
       [this](const std::string& dir) { ::unlink(state(dir).c_str()); }},
      {"state file cut short", [](const std::string&) {},
       [this](const std::string& dir) {
         std::string text = read_file(state(dir));
         write_file(state(dir), text.substr(0, text.size() / 2));
       }},
      {"state file with a changed byte", [](const std::string&) {},
       [this](const std::string& dir) {
         std::string text = read_file(state(dir));
         text[text.find("Alice")] = 'E';
         write_file(state(dir), text);
       }},
      {"state file of another version", [](const std::string&) {},
       [this](const std::string& dir) {
         std::string text = read_file(state(dir));
         write_file(state(dir), "corvane header state 9\n" +
                                    text.substr(header_state_version_line.size()));
       }},
      {"page edited by hand, same size", [](const std::string& dir) { edit_subject(dir + "/0002.html"); },
       [](const std::string&) {}},
      {"page edited in the clock tick of the state file",
       [this](const std::string& dir) {
         std::string page = dir + "/0002.html";
         struct timespec before = modification_time(page);
         edit_subject(page);
         set_modification_time(page, before);
         set_modification_time(state(dir), before);
       },
       [](const std::string&) {}},
      {"page removed", [](const std::string& dir) { ::unlink((dir + "/0003.html").c_str()); },
       [](const std::string&) {}},
      {"page added by hand",
       [](const std::string& dir) {
         std::string page = read_file(dir + "/0001.html");
         page.replace(page.find("<!-- name=\""), 11, "<!-- name=\"Hand ");
         write_file(dir + "/0007.html", page);
       },
       [](const std::string&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    scoped_temp_dir dirs;
    std::string with_state = dirs.file("with"), reference = dirs.file("reference");
    ASSERT_EQ(normal_run(with_state).status, 0);
    ASSERT_EQ(check_header_state(with_state).faults, std::vector<std::string>{});
    std::filesystem::copy(with_state, reference);
    c.change(with_state);
    c.change(reference);
    c.damage(with_state);
    ::unlink(state(reference).c_str());

    run_result with = update_run(with_state);
    ASSERT_EQ(with.status, 0) << with.err;
    run_result without = update_run(reference);
    ASSERT_EQ(without.status, 0) << without.err;
    EXPECT_EQ(substitute(with.out, {{with_state, reference}}), without.out);
    EXPECT_EQ(compare_trees(reference, with_state, {}), "");
    for (const std::string& dir : {with_state, reference}) {
      state_check check = check_header_state(dir);
      EXPECT_EQ(check.faults, std::vector<std::string>{});
      EXPECT_GT(check.trusted, 0u);
    }
  }
}

// The known limit, shared with every cache of its kind: a page changed in
// place to the same size, with its old modification time put back and no
// clock tick shared with the state file, is taken from the state file.
// That it is shows the update run used the state instead of the pages.
TEST_F(StateFileRun, PageWithItsIdentityUnchangedIsTakenFromTheState) {
  std::string dir = work_.file("archive");
  ASSERT_EQ(normal_run(dir).status, 0);
  std::string page = dir + "/0002.html";
  struct timespec before = modification_time(page);
  struct timespec later = before;
  later.tv_sec += 10;
  set_modification_time(state(dir), later);
  std::string text = read_file(page);
  std::size_t start = text.find("<!-- subject=\"") + 14;
  std::string subject = text.substr(start, text.find("\" -->\n", start) - start);
  edit_subject(page);
  set_modification_time(page, before);
  ASSERT_EQ(update_run(dir).status, 0);
  std::string index = read_file(dir + "/index.html");
  EXPECT_NE(index.find("\"0002.html\"><b>" + subject + "</b>"), std::string::npos) << subject;
}

}  // namespace
