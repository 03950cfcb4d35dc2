/*
 * Runs settle_settings and checks what it makes of the environment, the command line and the
 * configuration file, which win in that rising order, and of the values derived from them. The
 * fixture clears the known variables and points HOME to a temporary directory; its settle builds
 * the argument vector and returns the standard output, while the results are read from the global
 * settings. Runs that must fail are death tests: they happen in a child process, whose exit code
 * and standard error are compared, so they leave the settings of the test process alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "driver/options.h"
#include "driver/setting_sources.h"
#include "settings/settings.h"
#include "support/output_capture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

using expectations = std::vector<std::pair<std::string, std::string>>;

// Ends each fatal message. The death tests compare standard error as a whole, so this has to match
// to the byte.
const std::string fatal_hint = "corvane: type \"corvane -z\" for options.\n";

// Every setting as text, by name.
std::map<std::string, std::string> settings_as_text() {
  // Filled from setting_sources, so an entry added to that table can be named in the tests without
  // a change here.
  std::map<std::string, std::string> text;
  for (const setting_source& source : setting_sources()) {
    switch (source.kind) {
      case setting_kind::text:
        // Each source holds a pointer to a member of settings; kind tells which of the three
        // pointers applies.
        text[source.name] = settings.*source.text;
        break;
      case setting_kind::decimal:
        text[source.name] = std::to_string(settings.*source.decimal);
        break;
      case setting_kind::mode:
        // Modes come out in decimal, so the default 0755 reads "493" and 0644 reads "420" in the
        // table below.
        text[source.name] = std::to_string(settings.*source.mode);
        break;
    }
  }
  // read_stdin is a flag and the index file names follow from defaultindex; they are added by hand
  // so that rows can name them like settings.
  text["read_stdin"] = settings.read_stdin ? "1" : "0";
  text["date_index_file"] = settings.date_index_file;
  text["thread_index_file"] = settings.thread_index_file;
  text["subject_index_file"] = settings.subject_index_file;
  text["author_index_file"] = settings.author_index_file;
  return text;
}

// Each test starts without any CV_ variable and with a HOME of its own, so
// that the default "~/.cvrc" is the test's file (or none).
class SettleSettings : public testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    // Keeps variables exported in the shell that starts the tests from changing a result.
    for (const setting_source& source : setting_sources()) env_.unset(source.variable);
    env_.set("HOME", home_.path());
  }

  // "$HOME" in a text stands for the test's home directory.
  std::string expand(std::string text) const {
    // Searches from the start again after each replacement, so the loop ends only if the home path
    // does not itself contain "$HOME". The 5 is the length of that word.
    for (std::size_t at; (at = text.find("$HOME")) != std::string::npos;)
      text.replace(at, 5, home_.path());
    return text;
  }

  void write_cvrc(const std::string& lines) {
    // An empty text creates no file, so such a row tests a missing file and not an empty one. It
    // does not remove a file written earlier; callers do that.
    if (!lines.empty()) write_file(home_.file(".cvrc"), lines);
  }

  // Settles the settings for the words after the program name; gives what
  // it wrote to standard output. Death tests call it too: the capture
  // leaves no file behind when the process ends inside.
  std::string settle(const std::vector<std::string>& words) {
    std::vector<std::string> texts{"corvane"};
    for (const std::string& word : words) texts.push_back(expand(word));
    // Holds pointers into the strings of texts, so texts must be complete before the first one is
    // taken: a later push_back could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    // The null that ends argv, as for main. The argument count is taken from texts and leaves it
    // out.
    argv.push_back(nullptr);
    return standard_output_of(
        [&] { settle_settings(static_cast<int>(texts.size()), argv.data()); });
  }

  scoped_temp_dir home_;
  scoped_env env_;
};

}  // namespace

// The file wins over options, and options win over the environment. Unless set, dir and label come
// from the last part of the mbox path: "lists/devel" gives "devel", and "lists/" gives an empty
// text. With standard input dir falls back to "archive" instead. CV_MBOX=NONE selects standard
// input, and does so even if the file then names a mailbox, whereas "-m NONE" is an ordinary
// mailbox name.
TEST_F(SettleSettings, SourcesAndDerivedValues) {
  struct {
    const char* label;
    // Numbers here are read leniently for the older decimal settings: " -3x" gives -3, "yes" and
    // an empty text give 0, and 99999999999 is held at 2147483647. Modes take C notation, so 0x1a0
    // gives 416.
    expectations env;
    std::vector<std::string> args;
    std::string cvrc;
    // Names left out of a row are not checked. For the index files, the page that defaultindex
    // names becomes index.html and the others keep their own names; "Date" matches no page because
    // of its case, so none becomes index.html.
    expectations expected;
  } cases[] = {
      // clang-format off
      {"defaults", {}, {}, "",
       {{"mbox", "mbox"}, {"dir", "mbox"}, {"label", "mbox"}, {"archives", ".."},
        {"about", "NONE"}, {"defaultindex", "date"}, {"progress", "1"}, {"overwrite", "0"},
        {"increment", "0"}, {"reverse", "0"}, {"showheaders", "1"}, {"showhtml", "1"},
        {"thrdlevels", "2"}, {"dirmode", "493"}, {"filemode", "420"}, {"configfile", "~/.cvrc"},
        {"mime", "0"}, {"attachlimit", "10000000"}, {"feed", "0"},
        {"search", "0"}, {"read_stdin", "0"}, {"date_index_file", "index.html"},
        {"thread_index_file", "thread.html"}, {"subject_index_file", "subject.html"},
        {"author_index_file", "author.html"}}},
      {"-m path names dir and label", {}, {"-m", "lists/devel"}, "",
       {{"mbox", "lists/devel"}, {"dir", "devel"}, {"label", "devel"}, {"read_stdin", "0"}}},
      {"-m path ending in a slash", {}, {"-m", "lists/"}, "", {{"dir", ""}, {"label", ""}}},
      {"-i without -d", {}, {"-i"}, "",
       {{"read_stdin", "1"}, {"dir", "archive"}, {"label", "mbox"}}},
      {"-i with -d", {}, {"-i", "-d", "out"}, "", {{"dir", "out"}, {"label", "mbox"}}},
      {"-i with cv_dir", {}, {"-i"}, "cv_dir = out\n", {{"dir", "out"}}},
      {"CV_MBOX NONE", {{"CV_MBOX", "NONE"}}, {}, "",
       {{"read_stdin", "1"}, {"mbox", "NONE"}, {"dir", "archive"}, {"label", "NONE"}}},
      {"CV_MBOX NONE with -l", {{"CV_MBOX", "NONE"}}, {"-l", "mine"}, "",
       {{"read_stdin", "1"}, {"label", "mine"}}},
      {"CV_MBOX NONE, cv_mbox in the file", {{"CV_MBOX", "NONE"}}, {}, "cv_mbox=lists/x\n",
       {{"read_stdin", "1"}, {"mbox", "lists/x"}, {"dir", "archive"}, {"label", "x"}}},
      {"-m NONE", {}, {"-m", "NONE"}, "",
       {{"read_stdin", "0"}, {"mbox", "NONE"}, {"dir", "NONE"}, {"label", "NONE"}}},
      {"label from the environment", {{"CV_LABEL", "from env"}}, {}, "",
       {{"label", "from env"}}},
      {"option over environment", {{"CV_LABEL", "from env"}}, {"-l", "from option"}, "",
       {{"label", "from option"}}},
      {"file over option and environment", {{"CV_LABEL", "from env"}}, {"-l", "from option"},
       "cv_label = \"from file\"\n", {{"label", "from file"}}},
      {"later option wins", {}, {"-l", "one", "-d", "a", "-l", "two", "-d", "b"}, "",
       {{"label", "two"}, {"dir", "b"}}},
      {"-u and -x undone by the file", {}, {"-u", "-x"}, "cv_increment=0\ncv_overwrite=0\n",
       {{"increment", "0"}, {"overwrite", "0"}}},
      {"-u -x -p", {{"CV_PROGRESS", "0"}}, {"-uxp"}, "",
       {{"increment", "1"}, {"overwrite", "1"}, {"progress", "1"}}},
      {"CV_PROGRESS 0", {{"CV_PROGRESS", "0"}}, {}, "", {{"progress", "0"}}},
      {"-a and -b", {{"CV_ARCHIVES", "env"}}, {"-a", "http://a/", "-b", "http://b/"}, "",
       {{"archives", "http://a/"}, {"about", "http://b/"}}},
      {"numbers from the environment",
       {{"CV_THRDLEVELS", " -3x"}, {"CV_REVERSE", ""}, {"CV_SHOWHTML", "yes"},
        {"CV_INCREMENT", "+7"}, {"CV_SHOWHEADERS", "99999999999"},
        {"CV_OVERWRITE", "-99999999999"}, {"CV_DIRMODE", "0750"}, {"CV_FILEMODE", "0x1a0"}},
       {}, "",
       {{"thrdlevels", "-3"}, {"reverse", "0"}, {"showhtml", "0"}, {"increment", "7"},
        {"showheaders", "2147483647"}, {"overwrite", "-2147483648"}, {"dirmode", "488"},
        {"filemode", "416"}}},
      {"empty texts from the environment", {{"CV_LABEL", ""}, {"CV_DIR", ""}}, {}, "",
       {{"label", ""}, {"dir", ""}}},
      {"defaultindex thread", {{"CV_DEFAULTINDEX", "thread"}}, {}, "",
       {{"date_index_file", "date.html"}, {"thread_index_file", "index.html"},
        {"subject_index_file", "subject.html"}, {"author_index_file", "author.html"}}},
      {"defaultindex author from the file", {{"CV_DEFAULTINDEX", "thread"}}, {},
       "cv_defaultindex=author\n",
       {{"date_index_file", "date.html"}, {"thread_index_file", "thread.html"},
        {"author_index_file", "index.html"}}},
      {"defaultindex in other case", {{"CV_DEFAULTINDEX", "Date"}}, {}, "",
       {{"date_index_file", "date.html"}, {"thread_index_file", "thread.html"},
        {"subject_index_file", "subject.html"}, {"author_index_file", "author.html"}}},
      {"CV_CONFIGFILE NONE", {{"CV_CONFIGFILE", "NONE"}}, {}, "cv_label=x\n",
       {{"label", "mbox"}, {"configfile", "NONE"}}},
      {"-c over CV_CONFIGFILE", {{"CV_CONFIGFILE", "NONE"}}, {"-c", "$HOME/.cvrc"},
       "cv_label=x\n", {{"label", "x"}, {"configfile", "$HOME/.cvrc"}}},
      {"words that are not options", {}, {"word"}, "", {{"mbox", "mbox"}, {"label", "mbox"}}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Made anew for each row and destroyed at the end of the pass, so that the variables of one
    // row do not reach the next.
    scoped_env row_env;
    for (const auto& [name, value] : c.env) row_env.set(name, expand(value));
    // The file of the row before must go, as write_cvrc leaves it in place when the row has no
    // lines. The result is ignored because often there is no file.
    std::remove(home_.file(".cvrc").c_str());
    write_cvrc(c.cvrc);
    settle(c.args);
    std::map<std::string, std::string> actual = settings_as_text();
    // at() throws for an unknown name, so a misspelt name in a row fails instead of being compared
    // with a new empty entry, as with operator[].
    for (const auto& [name, value] : c.expected) EXPECT_EQ(actual.at(name), expand(value)) << name;
  }
}

TEST_F(SettleSettings, NamedConfigurationFileIsReportedBeforeUse) {
  write_file(home_.file("my.rc"), "cv_label=x\n");
  EXPECT_EQ(settle({"-c", "$HOME/my.rc"}), expand("path: $HOME/my.rc\n"));
  EXPECT_EQ(settings.label, "x");
  // A named file that does not exist is no error: the run goes on and prints nothing.
  EXPECT_EQ(settle({"-c", "$HOME/missing.rc"}), "");
  write_cvrc("cv_label=y\n");
  EXPECT_EQ(settle({}), "");  // "~/.cvrc" is never reported
  EXPECT_EQ(settings.label, "y");
}

// No reset_settings stands between the two calls, so settle_settings has to reset by itself. The
// tables rely on this, as they settle row after row in one process.
TEST_F(SettleSettings, SettlingAgainStartsFromTheDefaults) {
  settle({"-ux", "-l", "first"});
  settle({});
  EXPECT_EQ(settings.increment, 0);
  EXPECT_EQ(settings.overwrite, 0);
  EXPECT_EQ(settings.label, "mbox");
}

TEST_F(SettleSettings, FileAndStandardInputConflict) {
  const std::string message = "corvane: Can't read from file and stdin at once.\n" + fatal_hint;
  // testing::Eq asks for the whole of standard error; a plain string would be taken as a regular
  // expression that may match any part of it. The next line swaps the options to show that their
  // order does not matter.
  EXPECT_EXIT(settle({"-i", "-m", "box"}), testing::ExitedWithCode(255), testing::Eq(message));
  EXPECT_EXIT(settle({"-m", "box", "-i"}), testing::ExitedWithCode(255), testing::Eq(message));
  // Now the environment asks for standard input in place of -i, and -m conflicts with it just the
  // same.
  env_.set("CV_MBOX", "NONE");
  EXPECT_EXIT(settle({"-m", "box"}), testing::ExitedWithCode(255), testing::Eq(message));
}

// Unlike -m, a mailbox named by CV_MBOX or cv_mbox may stand beside -i. Its name is still settled,
// with the file winning, while read_stdin stays true.
TEST_F(SettleSettings, MailboxFromEnvironmentOrFileNeverConflicts) {
  env_.set("CV_MBOX", "box");
  write_cvrc("cv_mbox=other\n");
  settle({"-i"});
  EXPECT_TRUE(settings.read_stdin);
  EXPECT_EQ(settings.mbox, "other");
}

// Texts up to 999 characters are taken whole from every source; a longer
// one ends the run with a message naming the setting.
TEST_F(SettleSettings, TextSettingsHoldAtMost999Characters) {
  struct {
    const char* label;
    const char* variable;  // set to the text, when not null
    const char* option;    // given the text, when not null
    const char* key;       // a file line gives the text, when not null
    // The member in which the text must arrive unchanged.
    std::string run_settings::*field;
    // The name used in the message, which is the same whichever source gave the text.
    const char* name;
  } cases[] = {
      {"CV_LABEL", "CV_LABEL", nullptr, nullptr, &run_settings::label, "label"},
      {"CV_CONFIGFILE", "CV_CONFIGFILE", nullptr, nullptr, &run_settings::configfile, "configfile"},
      {"-m", nullptr, "-m", nullptr, &run_settings::mbox, "mbox"},
      {"-d", nullptr, "-d", nullptr, &run_settings::dir, "dir"},
      {"-c", nullptr, "-c", nullptr, &run_settings::configfile, "configfile"},
      {"cv_about", nullptr, nullptr, "cv_about", &run_settings::about, "about"},
      {"cv_defaultindex", nullptr, nullptr, "cv_defaultindex", &run_settings::defaultindex,
       "defaultindex"},
  };
  for (const auto& c : cases) {
    // One below the limit, the limit itself and one above it.
    for (std::size_t length : {998, 999, 1000}) {
      SCOPED_TRACE(std::string(c.label) + " " + std::to_string(length));
      // The slash at the end makes the dir and label derived from a long mbox empty, as for
      // "lists/" above, so only the setting under test is long.
      std::string text = std::string(length - 1, 'x') + "/";  // no "~", no "NONE"
      scoped_env row_env;
      if (c.variable) row_env.set(c.variable, text);
      std::remove(home_.file(".cvrc").c_str());
      if (c.key) write_cvrc(std::string(c.key) + "=" + text + "\n");
      std::vector<std::string> args;
      if (c.option) args = {c.option, text};
      // The lengths above and the message below have the limit written out, so a change of
      // max_setting_text has to be made there too.
      if (length <= max_setting_text) {
        settle(args);
        EXPECT_EQ(settings.*c.field, text);
      } else {
        std::string message =
            "corvane: The " + std::string(c.name) + " setting is longer than 999 characters.\n";
        EXPECT_EXIT(settle(args), testing::ExitedWithCode(255), testing::Eq(message + fatal_hint));
      }
    }
  }
}

// The theme and the values its pages declare come from the environment and
// the file like every setting; a value a page could not carry ends the run
// before anything is written.
TEST_F(SettleSettings, ThemeLanguageAndCharset) {
  settle({});
  EXPECT_EQ(settings.theme, 0);
  EXPECT_EQ(settings.language, "en");
  EXPECT_EQ(settings.charset, "NONE");
  env_.set("CV_THEME", "1");
  env_.set("CV_LANGUAGE", "de");
  // Overrides "de" from the environment, while CV_THEME stays in force because the file does not
  // name it.
  write_cvrc("cv_language = pt-BR\ncv_charset = iso-8859-1\n");
  settle({});
  EXPECT_EQ(settings.theme, 1);
  EXPECT_EQ(settings.language, "pt-BR");
  EXPECT_EQ(settings.charset, "iso-8859-1");
  // The file wins over the environment, so if it stayed, its valid language and charset would hide
  // the bad ones below.
  std::remove(home_.file(".cvrc").c_str());

  struct {
    const char* variable;
    const char* value;
    const char* message;
  } rejected[] = {
      {"CV_THEME", "2", "The theme setting 2 is not 0 or 1."},
      {"CV_THEME", "-1", "The theme setting -1 is not 0 or 1."},
      {"CV_LANGUAGE", "", "The language setting \"\" is no language tag (such as en or pt-BR)."},
      {"CV_LANGUAGE", "en\"><script>",
       "The language setting \"en\"><script>\" is no language tag (such as en or pt-BR)."},
      {"CV_CHARSET", "utf 8",
       "The charset setting \"utf 8\" is no character set name (such as iso-8859-1)."},
  };
  for (const auto& r : rejected) {
    SCOPED_TRACE(r.value);
    scoped_env row_env;
    // Replaces the valid CV_THEME or CV_LANGUAGE set above where the row names the same variable,
    // so the row's value is the only one that can be refused.
    row_env.set(r.variable, r.value);
    EXPECT_EXIT(settle({}), testing::ExitedWithCode(255),
                testing::Eq(std::string("corvane: ") + r.message + "\n" + fatal_hint));
  }
}

// Every decimal setting of corvane's own takes digits within its range,
// from the environment and from the file alike (where a line keeps its
// trailing blanks); anything else ends the run with the values allowed,
// instead of meaning 0 as atoi would.
TEST_F(SettleSettings, OwnSettingsAcceptTheirRangeAndRejectTheRest) {
  const std::string on_off = "0 or 1.";
  struct {
    const char* name;
    // Blanks around the digits and leading zeros are allowed: " 1 " and "01" both give 1. A plus
    // sign is not, although "+1" would be in range.
    std::vector<std::pair<std::string, int>> accepted;
    // All are tried in the environment, the first one in the file too. That first one must not be
    // empty, because an empty value in a file sets nothing.
    std::vector<std::string> rejected;
    // Completes the message after "is not ", full stop included.
    std::string allowed;
  } cases[] = {
      {"mime", {{"0", 0}, {"1", 1}, {" 1 ", 1}, {"01", 1}}, {"yes", "2", "-1", "+1", "1x", ""}, on_off},
      {"search", {{"1", 1}, {"0", 0}}, {"true", "on", "1.0"}, on_off},
      {"feed", {{"1", 1}}, {"yes", "10"}, on_off},
      {"theme", {{"1", 1}}, {"on", "2"}, on_off},
      {"noarchive", {{"1", 1}}, {"no", "9"}, on_off},
      {"hideaddresses", {{"1", 1}}, {"y", "3"}, on_off},
      {"append", {{"1", 1}, {"0", 0}}, {"yes", "2", "all"}, on_off},
      {"skipduplicates", {{"1", 1}}, {"on", "-1", "11"}, on_off},
      {"raw", {{"0", 0}, {"1", 1}, {"2", 2}}, {"3", "mboxrd", "-2"}, "0, 1 or 2."},
      {"threads", {{"0", 0}, {"1", 1}, {"1024", 1024}}, {"1025", "-1", "all", "99999999999"},
       "a number from 0 to 1024."},
      {"attachlimit", {{"0", 0}, {"2147483647", 2147483647}, {"500000", 500000}},
       {"2147483648", "-5", "10M", "1e6"}, "a number from 0 to 2147483647."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The source names follow from the setting: "mime" is CV_MIME in the environment and cv_mime
    // in the file.
    std::string variable = "CV_" + std::string(c.name);
    for (char& letter : variable) letter = static_cast<char>(std::toupper(letter));
    const setting_source* source = nullptr;
    // Finds the entry that holds the member pointer. The string_view makes this a comparison of
    // characters; two char pointers would be compared by address.
    for (const setting_source& s : setting_sources())
      if (c.name == std::string_view(s.name)) source = &s;
    // Ends the test at once, since source is dereferenced below.
    ASSERT_NE(source, nullptr);
    for (const auto& [text, value] : c.accepted) {
      SCOPED_TRACE(text);
      {
        // Lives only in this block, so the variable cannot supply the value when the file is tried
        // next.
        scoped_env row_env;
        row_env.set(variable, text);
        settle({});
        EXPECT_EQ(settings.*source->decimal, value);
      }
      // The blanks and the carriage return reach the check as part of the value, since a line is
      // cut only at its newline.
      write_cvrc("cv_" + std::string(c.name) + " = " + text + "  \r\n");
      settle({});
      EXPECT_EQ(settings.*source->decimal, value);
      // Otherwise the file would override the variable in the next pass and in the rejected cases.
      std::remove(home_.file(".cvrc").c_str());
    }
    auto report = [&c](const std::string& text) {
      // Texts made of signs and digits appear bare in the message, as in "setting 2 is not";
      // others, the empty one included, appear in quotes.
      bool number = !text.empty() && text.find_first_not_of("+-0123456789") == std::string::npos;
      std::string shown = number ? text : "\"" + text + "\"";
      return "corvane: The " + std::string(c.name) + " setting " + shown + " is not " + c.allowed +
             "\n" + fatal_hint;
    };
    for (const std::string& text : c.rejected) {
      SCOPED_TRACE(text);
      scoped_env row_env;
      row_env.set(variable, text);
      EXPECT_EXIT(settle({}), testing::ExitedWithCode(255), testing::Eq(report(text)));
    }
    // From the file, the value ends at its quote.
    {
      write_cvrc("cv_" + std::string(c.name) + " = \"" + c.rejected.front() + "\"\n");
      EXPECT_EXIT(settle({}), testing::ExitedWithCode(255), testing::Eq(report(c.rejected.front())));
      // A refused value left in the file would end the test process itself when the next setting
      // tries its accepted texts.
      std::remove(home_.file(".cvrc").c_str());
    }
  }
}
