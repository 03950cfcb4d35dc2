// Whole runs that date messages by their headers: a patch series exported
// with placeholder separator lines, its volumes, indexes and feed; update
// runs against normal runs; the setting checked and kept.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/archive_tree.h"
#include "e2e/volume_archive.h"
#include "support/run_binary.h"
#include "support/split_mailbox.h"
#include "support/temp_dir.h"

namespace {

// Paths start at the source folder fixed when the tests are built, so they hold whatever folder
// the tests run from.
std::string source_file(const std::string& relative) {
  return std::string(CORVANE_SOURCE_DIR) + "/" + relative;
}

// Five messages of a series (0/4 to 4/4) with Dates a second apart around
// the turn of October 2023, stored in the order 0, 2, 1, 4, 3, every
// separator line the same placeholder of 1 January 1970.
const std::string series = "tests/e2e/dates/series.mbox";

// The pair is the text to find, then its replacement: the hand-written pages carry a fixed footer
// address, while a run prints the address it was built with. The program's version stands on both
// sides, so the expected pages must name the same one as the output.
std::vector<text_substitution> footer_url() {
  return {{"<a href=\"https://corvane.example.org/\">corvane 1.02</a>",
           std::string("<a href=\"") + CORVANE_DOCS_URL + "\">corvane 1.02</a>"}};
}

// The lines of `text` holding `mark`, each with its line end.
std::string lines_with(const std::string& text, const std::string& mark) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // Moves `end` past the line end, so that the line keeps it and the next search starts on a new
    // line. A last line without one ends at the text's size, which also ends the loop: in "a\nb"
    // the pieces are 0 to 2 and 2 to 3.
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(start, end - start);
    if (line.find(mark) != std::string::npos) out += line;
    start = end;
  }
  return out;
}

// `volume` is "month" for monthly folders or "0" for a flat archive.
std::map<std::string, std::string> dated_by(const char* fields, const char* volume) {
  return {{"CV_DATEFIELDS", fields}, {"CV_VOLUME", volume}};
}

}  // namespace

TEST(DateFields, PatchSeriesGivesTheHandWrittenMonthlyIndexesAndVolumeList) {
  volume_archive archive(dated_by("date:separator", "month"));
  run_result run = archive.convert(source_file(series));
  ASSERT_EQ(run.status, 0) << run.err;
  // The Dates run from 23:59:58 on 31 October to 00:00:02 on 1 November, so 0/4 and 1/4 belong to
  // October and the other three to November. Dated by their separator lines, all five would share
  // January 1970.
  for (const char* name : {"index.html", "2023-10/index.html", "2023-11/index.html"}) {
    SCOPED_TRACE(name);
    std::string expected =
        substitute(read_file(source_file("tests/e2e/dates/expected/") + name), footer_url());
    EXPECT_EQ(first_difference(expected, archive.file(name)), "");
  }
  // The pages keep the separator line's date as their "received" value.
  EXPECT_NE(archive.file("0000.html").find("<!-- received=\"Thu Jan  1 00:00:00 1970 UTC\" -->"),
            std::string::npos);
}

// The date index and the feed; replies stay under the cover letter in the
// thread index as always, in the order they were read.
TEST(DateFields, FlatArchiveListsTheSeriesAsSentInTheDateIndexAndFeed) {
  // With the thread index as the default, the date index is read from date.html below, not from
  // index.html.
  volume_archive archive({{"CV_DATEFIELDS", "date:separator"}, {"CV_VOLUME", "0"},
                          {"CV_FEED", "1"}, {"CV_DEFAULTINDEX", "thread"}});
  ASSERT_EQ(archive.convert(source_file(series)).status, 0);
  // Page numbers follow the order of storage and lines follow the Dates, so 1/4, stored third, is
  // 0002.html but is listed second.
  EXPECT_EQ(lines_with(archive.file("date.html"), "[PATCH"),
            "<li> <a href=\"0000.html\"><b>[PATCH 0/4] engine: the cover letter</b></a> <a name=\"0\"><i>Ada Lovelace</i></a>\n"
            "<li> <a href=\"0002.html\"><b>[PATCH 1/4] engine: step 1</b></a> <a name=\"2\"><i>Ada Lovelace</i></a>\n"
            "<li> <a href=\"0001.html\"><b>[PATCH 2/4] engine: step 2</b></a> <a name=\"1\"><i>Ada Lovelace</i></a>\n"
            "<li> <a href=\"0004.html\"><b>[PATCH 3/4] engine: step 3</b></a> <a name=\"4\"><i>Ada Lovelace</i></a>\n"
            "<li> <a href=\"0003.html\"><b>[PATCH 4/4] engine: step 4</b></a> <a name=\"3\"><i>Ada Lovelace</i></a>\n");
  EXPECT_EQ(lines_with(archive.file("date.html"), "<b>Starting:</b>") +
                lines_with(archive.file("date.html"), "<b>Ending:</b>"),
            "<b>Starting:</b> <i>Tue 31 Oct 2023 - 23:59:58 UTC</i><br>\n"
            "<b>Ending:</b> <i>Wed 01 Nov 2023 - 00:00:02 UTC</i><br>\n");
  // The first line is the feed's own time, equal to that of its newest entry; the five entries
  // follow, newest first.
  EXPECT_EQ(lines_with(archive.file("atom.xml"), "<updated>"),
            "<updated>2023-11-01T00:00:02Z</updated>\n"
            "<updated>2023-11-01T00:00:02Z</updated>\n"
            "<updated>2023-11-01T00:00:01Z</updated>\n"
            "<updated>2023-11-01T00:00:00Z</updated>\n"
            "<updated>2023-10-31T23:59:59Z</updated>\n"
            "<updated>2023-10-31T23:59:58Z</updated>\n");
}

TEST(DateFields, MessageByMessageEqualsANormalRun) {
  for (const char* volume : {"month", "0"}) {
    SCOPED_TRACE(volume);
    std::map<std::string, std::string> env = dated_by("date:separator", volume);
    env["CV_FEED"] = env["CV_SEARCH"] = "1";
    volume_archive normal(env), updated(env);
    ASSERT_EQ(normal.convert(source_file(series)).status, 0);
    updated.add_each(source_file(series));
    std::map<std::string, std::string> normal_files = normal.files(), updated_files = updated.files();
    // Equal counts, together with the lookup of each name below, prove that both archives hold the
    // same names: an extra file fails here, a missing one there.
    EXPECT_EQ(normal_files.size(), updated_files.size());
    for (const auto& [name, text] : normal_files) {
      SCOPED_TRACE(name);
      // This must stop the test before the lookup with [], which would add an empty entry for a
      // missing name.
      ASSERT_EQ(updated_files.count(name), 1u);
      // State files need only exist in both archives; their bytes are not compared.
      if (!is_state(name)) {
        EXPECT_EQ(first_difference(text, updated_files[name]), "");
      }
    }
  }
}

TEST(DateFields, ChangeOnUpdateIsRefusedAndChangesNothing) {
  // Each row builds its own archive, then asks for another setting on update. `shown_built` is the
  // name the error gives the recorded setting, which for an archive built without one is
  // "separator".
  struct change {
    const char* built;  // nullptr: left at its default
    const char* asked;
    const char* shown_built;
  } changes[] = {{"date:separator", "separator", "date:separator"},
                 {"date:separator", "received:separator", "date:separator"},
                 {nullptr, "date:separator", "separator"}};
  std::string message = split_messages(read_file(source_file(series)))[1];
  for (const change& c : changes) {
    SCOPED_TRACE(std::string(c.built ? c.built : "default") + " then " + c.asked);
    volume_archive archive(std::map<std::string, std::string>{{"CV_VOLUME", "0"}});
    if (c.built) archive.env()["CV_DATEFIELDS"] = c.built;
    ASSERT_EQ(archive.convert(source_file(series)).status, 0);
    // Taken after the build and before the refused update, so state files can be compared too: it
    // is the same archive, not a second one.
    std::map<std::string, std::string> before = archive.files();
    archive.env()["CV_DATEFIELDS"] = c.asked;
    run_result run = archive.add(message);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.err, "corvane: Archive \"" + archive.dir() + "\" was built with datefields \"" +
                           c.shown_built + "\", not \"" + c.asked +
                           "\"; leave the setting out, or rebuild the archive with -x to change "
                           "it.\ncorvane: type \"corvane -z\" for options.\n");
    EXPECT_EQ(archive.files(), before);
  }
  // Left out, the recorded setting is taken.
  volume_archive archive(dated_by("date:separator", "0"));
  ASSERT_EQ(archive.convert(source_file(series)).status, 0);
  archive.env().erase("CV_DATEFIELDS");
  // This is patch 2/4 once more, dated 00:00:00 on 1 November, so the start of the range must stay
  // at the cover letter's 23:59:58. Dating by separator lines would bring in 1970 instead.
  ASSERT_EQ(archive.add(split_messages(read_file(source_file(series)))[1]).status, 0);
  EXPECT_NE(archive.file("index.html").find("<b>Starting:</b> <i>Tue 31 Oct 2023 - 23:59:58 UTC</i>"),
            std::string::npos);
}

// One unknown name spoils the whole list, even after a valid "date".
TEST(DateFields, UnknownSourceIsAnErrorBeforeAnythingIsWritten) {
  volume_archive archive(dated_by("date:sent", "0"));
  run_result run = archive.convert(source_file(series));
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err,
            "corvane: The datefields setting \"date:sent\" is not a list of separator, date and "
            "received joined by colons.\ncorvane: type \"corvane -z\" for options.\n");
  // Not even the output folder may exist, so the setting has to be checked before the run creates
  // it.
  EXPECT_FALSE(file_exists(archive.dir()));
}
