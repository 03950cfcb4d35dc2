// The command line end to end: the usage text, the fatal-error report and
// their exit statuses, through the built binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

// Compared whole with standard output, so a change to the program's usage text has to be made here
// too. CORVANE_DOCS_URL must be a string literal, because it is joined to its neighbours at
// compile time.
const std::string usage_text =
    "  usage: corvane -upix [-m \"mbox\"] [-l \"label\"] [-d \"dir\"]\n"
    "         [-a \"URL\"] [-b \"URL\"] [-c \"file\"]\n"
    "\n"
    "options: -u : Update archive by one article\n"
    "         -p : Show progress\n"
    "         -i : Read messages from standard input\n"
    "         -x : Overwrite previous messages\n"
    "         -m : Mail archive to read in\n"
    "         -l : What to name the output archive\n"
    "         -d : The directory to save HTML files in\n"
    "         -a : URL to other archives\n"
    "         -b : URL to archive information\n"
    "         -c : Configuration file to read in\n"
    "\n"
    "version: 1.02\n"
    "   docs: " CORVANE_DOCS_URL "\n";

// Second line of the fatal reports below; it goes to standard error, while the usage text goes to
// standard output.
const std::string fatal_hint = "corvane: type \"corvane -z\" for options.\n";

bool is_empty_dir(const std::string& path) { return std::filesystem::is_empty(path); }

// The names in a directory, sorted and joined by blanks.
std::string entries(const std::string& dir) {
  // directory_iterator gives names in no fixed order; the set sorts them, so the joined text can
  // be compared. An empty directory gives "".
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

// The runs start in a folder "work" inside the temporary directory. Files a test needs for itself,
// such as conflict.rc, go beside it, so whatever turns up in "work" was put there by the test on
// purpose or by the run.
class CommandLine : public testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(work_dir()); }

  std::string work_dir() const { return temp_.file("work"); }

  // Runs corvane in an empty working directory with a quiet environment.
  run_result run(std::vector<std::string> args, std::map<std::string, std::string> extra_env = {},
                 std::string input = "") {
    std::map<std::string, std::string> env = quiet_environment(temp_.path());
    // Assignment, not insert, so a test's value replaces one the quiet environment already has.
    for (const auto& [name, value] : extra_env) env[name] = value;
    return run_corvane({std::move(args), env, std::move(input), work_dir()});
  }

  scoped_temp_dir temp_;
};

}  // namespace

TEST_F(CommandLine, UsageTextEndsTheRunBeforeAnythingIsReadOrWritten) {
  struct {
    std::vector<std::string> args;
    bool parser_complains;  // a rejected option brings the parser's own message
  } cases[] = {
      {{"-z"}, false},
      {{"-h"}, false},
      {{"-?"}, false},
      {{"-hz"}, false},
      {{"-d", "out", "-x", "-h"}, false},  // valid options before it
      {{"-z", "-m"}, false},               // options after it are never looked at
      {{"-q"}, true},
      {{"-d", "out", "-q", "-i"}, true},
      {{"-m"}, true},  // missing argument
  };
  // A readable mailbox lies ready, so a run that went on past the options would have something to
  // convert.
  write_file(work_dir() + "/mbox", "From a@b Mon Jun 15 08:05:09 1998\n\nbody\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    run_result result = run(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, usage_text);
    // Only whether standard error is empty is compared, not the parser's wording. "-z -m" must
    // stay silent although -m lacks its argument, because -z has already ended the parsing.
    EXPECT_EQ(!result.err.empty(), c.parser_complains) << result.err;
    EXPECT_EQ(entries(work_dir()), "mbox");  // no "out", no archive directory
  }
}

TEST_F(CommandLine, FileAndStandardInputConflictAfterTheConfigurationFile) {
  const std::string rc = temp_.file("conflict.rc");
  write_file(rc, "cv_label=x\n");
  const std::string error = "corvane: Can't read from file and stdin at once.\n" + fatal_hint;

  // The "path:" line shows that the configuration file was read before the conflict was found.
  // Fatal errors exit with 255, the usage text with 1.
  run_result result = run({"-c", rc, "-i", "-m", "box"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "path: " + rc + "\n");
  EXPECT_EQ(result.err, error);

  // There is no -i here: the mailbox NONE from the environment together with -m gives the same
  // conflict. Without -c no "path:" line appears.
  result = run({"-m", "box"}, {{"CV_MBOX", "NONE"}});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, error);
  EXPECT_TRUE(is_empty_dir(work_dir()));
}

TEST_F(CommandLine, OverlongSettingEndsTheRun) {
  // 1000 characters is one more than the 999 allowed.
  run_result result = run({}, {{"CV_ABOUT", std::string(1000, 'u')}});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "corvane: The about setting is longer than 999 characters.\n" + fatal_hint);
  EXPECT_TRUE(is_empty_dir(work_dir()));
}
