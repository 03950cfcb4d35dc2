// cmake/debian_changelog.awk, which writes CHANGELOG.md as the Debian
// changelog of the package: the entries it writes, byte for byte, and the
// inputs it refuses, with the line it names.
#include <gtest/gtest.h>

#include <string>

#include "packaging/packaging_environment.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// The expected signature lines below spell this text out, so both must change together.
constexpr const char* maintainer = "Ann Example <ann@example.org>";

// The script run on `markdown`, written to `dir`/CHANGELOG.md.
run_result convert(const scoped_temp_dir& dir, const std::string& markdown) {
  // Written under the caller's directory, because the path is part of the script's error messages
  // and the caller has to be able to rebuild it.
  write_file(dir.file("CHANGELOG.md"), markdown);
  scoped_temp_dir home;
  // The package name and the maintainer reach the script as awk variables. HOME is a fresh
  // directory that has to outlive only this run.
  return run_process({{"awk", "-v", "package=corvane", "-v", std::string("maintainer=") + maintainer, "-f",
                       source_path("cmake/debian_changelog.awk"), dir.file("CHANGELOG.md")},
                      packaging_environment(home.path())});
}

// Seven words of nine letters: with "  * " in front, 73 columns.
const std::string seven_words = "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi";

}  // namespace

// Whole outputs are compared, so blank lines and the double space before the date count too. The
// dates exercise the weekday calculation around leap years: 2024 and 2000 have a 29 February, 1900
// has none. Unreleased items take the newest release's version and date, so 1.1 gives
// "1.1+unreleased" dated 16 Dec 2026.
TEST(DebianChangelog, WritesEveryReleaseNewestFirst) {
  struct {
    const char* name;
    std::string markdown;
    // For the wrapping cases, seven words and the bullet fill 73 columns. A blank and "abcd" make
    // 78, which still fits, while "abcde" would make 79 and moves to a new line indented by four
    // blanks.
    std::string changelog;
  } cases[] = {
      {"one release; title, introduction and an empty Unreleased left out",
       "# Changes\n\nNewest first.\n\n## Unreleased\n\n## 1.0 - 2024-02-29\n\n- The first `item`.\n",
       "corvane (1.0) unstable; urgency=medium\n\n  * The first item.\n\n"
       " -- Ann Example <ann@example.org>  Thu, 29 Feb 2024 00:00:00 +0000\n"},
      {"unreleased items dated like the newest release; continued lines joined",
       "## Unreleased\n\n- A new setting.\n\n## 1.1 - 2026-12-16\n\n- Two,\n  continued.\n\n- Three.\n"
       "## 1.0 - 2000-01-01\n- One.\n",
       "corvane (1.1+unreleased) UNRELEASED; urgency=medium\n\n  * A new setting.\n\n"
       " -- Ann Example <ann@example.org>  Wed, 16 Dec 2026 00:00:00 +0000\n\n"
       "corvane (1.1) unstable; urgency=medium\n\n  * Two, continued.\n  * Three.\n\n"
       " -- Ann Example <ann@example.org>  Wed, 16 Dec 2026 00:00:00 +0000\n\n"
       "corvane (1.0) unstable; urgency=medium\n\n  * One.\n\n"
       " -- Ann Example <ann@example.org>  Sat, 01 Jan 2000 00:00:00 +0000\n"},
      {"a line of 78 columns stays whole",
       "## 2.0 - 1900-03-01\n- " + seven_words + " abcd z\n",
       "corvane (2.0) unstable; urgency=medium\n\n  * " + seven_words + " abcd\n    z\n\n"
       " -- Ann Example <ann@example.org>  Thu, 01 Mar 1900 00:00:00 +0000\n"},
      {"a line of 79 columns is wrapped",
       "## 2.0 - 1900-03-01\n- " + seven_words + "\n  abcde z\n",
       "corvane (2.0) unstable; urgency=medium\n\n  * " + seven_words + "\n    abcde z\n\n"
       " -- Ann Example <ann@example.org>  Thu, 01 Mar 1900 00:00:00 +0000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scoped_temp_dir dir;
    run_result result = convert(dir, c.markdown);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.changelog);
  }
}

TEST(DebianChangelog, RefusesWhatItCannotCopy) {
  struct {
    const char* markdown;
    const char* error;  // after "<file>:"
  } cases[] = {
      {"## Version 2\n- x\n", "1: a heading is \"## Unreleased\" or \"## <version> - <yyyy-mm-dd>\": ## Version 2"},
      {"## 1.0 - 2024-01-01\n\nSome words.\n", "3: not an item: Some words."},
      {"## 1.0 - 2024-01-01\n  continued\n", "2: a continued line without an item:   continued"},
      {"## 1.0 - 2024-01-01\n\n## 0.9 - 2023-01-01\n- x\n", "3: release 1.0 has no items"},
      {"## 1.0 - 2024-13-01\n- x\n", "1: no such date: 2024-13-01"},
      {"## 1.0 - 2024-01-01\n- x\n## Unreleased\n- y\n", "3: \"## Unreleased\" must be the first section"},
      {"## Unreleased\n\n- x\n", "3: no release"},
  };
  for (const auto& c : cases) {
    // These cases have no name, so the input itself labels a failure.
    SCOPED_TRACE(c.markdown);
    scoped_temp_dir dir;
    run_result result = convert(dir, c.markdown);
    EXPECT_EQ(result.status, 1);
    // The comparison is exact, so a refusal must print this one message and nothing else on
    // standard error.
    EXPECT_EQ(result.err, dir.file("CHANGELOG.md") + ":" + c.error + "\n");
  }
}
