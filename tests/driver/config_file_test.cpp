/*
 * Checks how one configuration line yields a value and how a whole file changes the global
 * settings. The first table calls config_value on single lines; the other tests write files into a
 * temporary home directory, run read_config_file through the fixture, and compare the fields of
 * settings and the printed text. Because settings is shared by the whole process, the fixture
 * resets it before each test, and tests reset it again where an older value could hide a result.
 */
#include "driver/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "settings/settings.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

using namespace std::string_literals;

// Key and value are searched for separately: the key may stand anywhere, while the value starts
// after the first '=' of the line. So "x=1 cv_label=y" gives "1 cv_label=y".
TEST(ConfigValue, Lines) {
  const std::optional<std::string> no_value;
  struct {
    // A place where the key only begins another known key does not count: "cv_dirmode=0755" gives
    // nothing for cv_dir, unless cv_dir also stands by itself later in the line.
    const char* key;
    std::string line;
    // Blanks and a quote before the value are dropped; it ends at the next quote or newline.
    // Trailing blanks and a carriage return stay.
    std::optional<std::string> expected;
  } cases[] = {
      {"cv_label", "cv_label = \"My list\" # note", "My list"},
      {"cv_label", "cv_label=My list  ", "My list  "},
      {"cv_label", "cv_label=My list\n", "My list"},
      {"cv_label", "cv_label=My list\r\n", "My list\r"},
      {"cv_label", "cv_label =\t value", "value"},
      {"cv_label", "  cv_label=x", "x"},
      {"cv_label", " # cv_label=x", "x"},
      {"cv_label", "cv_label=\"a\"b", "a"},
      {"cv_label", "cv_label=a\"b\"", "a"},
      {"cv_label", "cv_label=\" a b \"", "a b "},
      {"cv_label", "title = cv_label", "cv_label"},
      {"cv_label", "x=1 cv_label=y", "1 cv_label=y"},
      {"cv_mbox", "cv_mbox=a=b", "a=b"},
      {"cv_dirmode", "cv_dirmode = 0755", "0755"},
      {"cv_dir", "cv_dirmode=0755 # not cv_dir", "0755 # not cv_dir"},
      {"cv_dir", "cv_dirx=out", "out"},  // cv_dirx is no key of its own
      // Lines that do not count.
      {"cv_dir", "cv_dirmode=0755", no_value},
      {"cv_label", "cv_label", no_value},
      {"cv_label", "cv_label value", no_value},
      {"cv_label", "cv_label =", no_value},
      {"cv_label", "cv_label =   \n", no_value},
      {"cv_label", "cv_label = \"\"", no_value},
      {"cv_label", "cv_label = \t \" \"  ", no_value},
      {"cv_label", "CV_LABEL=x", no_value},
      {"cv_label", "cv_labe=x", no_value},
      {"cv_label", "", no_value},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " in \"" + c.line + "\"");
    EXPECT_EQ(config_value(c.line, c.key), c.expected);
  }
}

namespace {

class ReadConfigFile : public testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    env_.set("HOME", home_.path());
  }

  // Reads `name` as the configuration file; gives the standard output.
  std::string read(const std::string& name) {
    testing::internal::CaptureStdout();
    read_config_file(name);
    return testing::internal::GetCapturedStdout();
  }

  // Members are destroyed in reverse order, so env_ goes first, while the directory still exists.
  scoped_temp_dir home_;
  scoped_env env_;
};

}  // namespace

TEST_F(ReadConfigFile, Contents) {
  struct {
    const char* label;
    // A std::string rather than a char pointer, because one row holds a NUL byte: its s suffix
    // keeps the text after the NUL, so the cv_dir line is really written.
    std::string contents;
    std::string label_setting, about, dir;
    int progress;
    // Modes follow C notation: 0750, 488 and 0x1e8 all give octal 0750.
    long dirmode, filemode;
    // Read as decimal: in the row "numbers" the text 0640 becomes octal 0640 (416) for filemode,
    // but 640 here.
    int thrdlevels;
  } cases[] = {
      {"comment", "# cv_label = x\n", "NONE", "NONE", "NONE", 1, 0755, 0644, 2},
      {"blank before #", " # cv_label = x\n", "x", "NONE", "NONE", 1, 0755, 0644, 2},
      {"empty lines, no newline at the end", "\n\ncv_label=x", "x", "NONE", "NONE", 1, 0755, 0644,
       2},
      {"later line wins", "cv_label=one\ncv_label=two\n", "two", "NONE", "NONE", 1, 0755, 0644, 2},
      {"empty value keeps the setting", "cv_label=\"\"\ncv_about=\n", "NONE", "NONE", "NONE", 1,
       0755, 0644, 2},
      {"one line, two settings", "cv_label cv_about = same\n", "same", "same", "NONE", 1, 0755,
       0644, 2},
      {"numbers", "cv_progress = yes\ncv_filemode=0640 cv_thrdlevels\n", "NONE", "NONE", "NONE", 0,
       0755, 0640, 640},
      {"octal mode leaves dir", "cv_dirmode = 0750\n", "NONE", "NONE", "NONE", 1, 0750, 0644, 2},
      {"decimal mode", "cv_dirmode = 488\n", "NONE", "NONE", "NONE", 1, 0750, 0644, 2},
      {"hexadecimal mode", "cv_dirmode = 0x1e8\n", "NONE", "NONE", "NONE", 1, 0750, 0644, 2},
      {"dir", "cv_dir = \"out dir\"\n", "NONE", "NONE", "out dir", 1, 0755, 0644, 2},
      {"carriage return stays", "cv_label=x\r\n", "x\r", "NONE", "NONE", 1, 0755, 0644, 2},
      {"a NUL byte ends the line", "cv_label=a\0cv_about=b\ncv_dir=c\n"s, "a", "NONE", "c", 1, 0755,
       0644, 2},
      {"a long line is one line", "cv_label=" + std::string(1500, ' ') + "x\n", "x", "NONE", "NONE",
       1, 0755, 0644, 2},
      {"configfile has no key", "cv_configfile=other\n", "NONE", "NONE", "NONE", 1, 0755, 0644, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // SetUp runs once for the whole table, so without this a value from the row before could pass
    // for an untouched default.
    reset_settings();
    write_file(home_.file(".cvrc"), c.contents);
    EXPECT_EQ(read("~/.cvrc"), "");
    EXPECT_EQ(settings.label, c.label_setting);
    EXPECT_EQ(settings.about, c.about);
    EXPECT_EQ(settings.dir, c.dir);
    EXPECT_EQ(settings.progress, c.progress);
    EXPECT_EQ(settings.dirmode, c.dirmode);
    EXPECT_EQ(settings.filemode, c.filemode);
    EXPECT_EQ(settings.thrdlevels, c.thrdlevels);
    EXPECT_EQ(settings.configfile, "~/.cvrc");
  }
}

// Gives the keys different values, so that two keys swapped or stored in the same field would
// show.
TEST_F(ReadConfigFile, EveryKey) {
  write_file(home_.file("rc"),
             "cv_mbox=m\ncv_label=l\ncv_archives=a\ncv_about=b\ncv_dir=d\ncv_defaultindex=i\n"
             "cv_progress=2\ncv_overwrite=3\ncv_increment=4\ncv_reverse=5\ncv_showheaders=6\n"
             "cv_showhtml=7\ncv_thrdlevels=8\ncv_dirmode=9\ncv_filemode=10\n");
  read(home_.file("rc"));
  EXPECT_EQ(settings.mbox + settings.label + settings.archives + settings.about + settings.dir +
                settings.defaultindex,
            "mlabdi");
  EXPECT_EQ(settings.progress, 2);
  EXPECT_EQ(settings.overwrite, 3);
  EXPECT_EQ(settings.increment, 4);
  EXPECT_EQ(settings.reverse, 5);
  EXPECT_EQ(settings.showheaders, 6);
  EXPECT_EQ(settings.showhtml, 7);
  EXPECT_EQ(settings.thrdlevels, 8);
  EXPECT_EQ(settings.dirmode, 9);
  // Without a leading 0 the text is decimal, so this is 10 and not octal 010, which would be 8.
  EXPECT_EQ(settings.filemode, 10);
}

TEST_F(ReadConfigFile, NamesAndReports) {
  write_file(home_.file("named.rc"), "cv_label=named\n");
  EXPECT_EQ(read(home_.file("named.rc")), "path: " + home_.file("named.rc") + "\n");
  EXPECT_EQ(settings.label, "named");

  // Clears "named", so that the label check below proves that the three reads set nothing.
  reset_settings();
  EXPECT_EQ(read(home_.file("missing.rc")), "");
  EXPECT_EQ(read("~/missing.rc"), "");
  EXPECT_EQ(read("NONE"), "");
  EXPECT_EQ(settings.label, "NONE");

  // "~" is replaced by HOME and nothing more: "~user" is HOME followed by "user".
  env_.set("HOME", home_.file("h"));
  // HOME ends in "h" here, so "~user/rc" leads to huser/rc.
  std::filesystem::create_directory(home_.file("huser"));
  write_file(home_.file("huser/rc"), "cv_label=tilde user\n");
  EXPECT_EQ(read("~user/rc"), "");
  EXPECT_EQ(settings.label, "tilde user");
}

TEST_F(ReadConfigFile, TildeWithoutHomeReadsNothing) {
  write_file(home_.file(".cvrc"), "cv_label=x\n");
  env_.unset("HOME");
  EXPECT_EQ(read("~/.cvrc"), "");
  EXPECT_EQ(settings.label, "NONE");
}
