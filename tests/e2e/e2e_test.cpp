// Whole runs of the corvane binary compared with checked-in archives: the
// small fixture mailbox against pages written by hand from the documented
// format, and the sample mailbox against its reviewed archive. Every
// generated archive must also be navigable: no link into nowhere.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/archive_tree.h"
#include "e2e/link_check.h"
#include "support/run_binary.h"
#include "support/split_mailbox.h"
#include "support/temp_dir.h"

namespace {

std::string source_file(const std::string& relative) { return std::string(CORVANE_SOURCE_DIR) + "/" + relative; }

// The checked-in pages carry the default documentation URL in their footer;
// a build configured with another URL writes that one instead.
std::vector<text_substitution> footer_url() {
  return {{"<a href=\"https://corvane.example.org/\">corvane 1.02</a>",
           std::string("<a href=\"") + CORVANE_DOCS_URL + "\">corvane 1.02</a>"}};
}

// One normal run over a mailbox of the source tree into a fresh directory,
// with a fixed clock, the zone UTC and no configuration file.
class converted_archive {
 public:
  converted_archive(const std::string& mbox, const std::vector<std::string>& extra_args,
                    const std::map<std::string, std::string>& extra_env = {})
      : mbox_(mbox) {
    std::vector<std::string> args{"-c", "NONE", "-m", mbox_, "-d", out_dir()};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    std::map<std::string, std::string> env = quiet_environment(home_.path());
    env.insert(extra_env.begin(), extra_env.end());
    result_ = run_corvane({args, env, "", ""});
  }

  const std::string& mbox() const { return mbox_; }
  std::string out_dir() const { return work_.file("out"); }
  const run_result& result() const { return result_; }

 private:
  scoped_temp_dir home_;
  scoped_temp_dir work_;
  std::string mbox_;
  run_result result_;
};

converted_archive convert_basic() {
  return converted_archive(source_file("tests/e2e/basic/input.mbox"), {"-l", "basic"});
}

// The modern-mail fixture: MIME mail from several mail programs, read with
// the mime setting on.
converted_archive convert_mime() {
  return converted_archive(source_file("tests/e2e/mime/input.mbox"), {"-l", "mime"}, {{"CV_MIME", "1"}});
}

// As the README's first command converts it, label taken from the file name.
converted_archive convert_sample() { return converted_archive(source_file("examples/sample.mbox"), {}); }

// `mbox` with the line ends of every other message turned into CR LF,
// starting with message `first` (0 or 1).
std::string alternate_crlf(const std::string& mbox, int first) {
  std::string out;
  int message = -1;
  std::size_t start = 0;
  while (start < mbox.size()) {
    std::size_t end = mbox.find('\n', start);
    end = end == std::string::npos ? mbox.size() : end + 1;
    std::string line = mbox.substr(start, end - start);
    if (line.starts_with("From ")) ++message;
    if (message % 2 == first && line.ends_with("\n")) line.insert(line.size() - 1, "\r");
    out += line;
    start = end;
  }
  return out;
}

}  // namespace

TEST(EndToEnd, HandWrittenExpectedPagesLinkOnlyToEachOther) {
  EXPECT_EQ(broken_links(source_file("tests/e2e/basic/expected")), std::vector<std::string>{});
}

TEST(EndToEnd, BasicMailboxGivesTheHandWrittenArchive) {
  converted_archive archive = convert_basic();
  ASSERT_EQ(archive.result().status, 0) << archive.result().err;
  EXPECT_EQ(archive.result().err, "");
  EXPECT_EQ(compare_trees(source_file("tests/e2e/basic/expected"), archive.out_dir(), footer_url()), "");
}

TEST(EndToEnd, BasicMailboxPrintsItsProgress) {
  converted_archive archive = convert_basic();
  ASSERT_EQ(archive.result().status, 0) << archive.result().err;
  std::string expected = substitute(read_file(source_file("tests/e2e/basic/expected.stdout")),
                                    {{"@MBOX@", archive.mbox()}, {"@DIR@", archive.out_dir()}});
  EXPECT_EQ(first_difference(expected, archive.result().out), "");
}

TEST(EndToEnd, BasicArchiveLinksResolve) {
  converted_archive archive = convert_basic();
  ASSERT_EQ(archive.result().status, 0) << archive.result().err;
  EXPECT_EQ(broken_links(archive.out_dir()), std::vector<std::string>{});
}

TEST(EndToEnd, MimeMailboxGivesTheHandWrittenArchive) {
  converted_archive archive = convert_mime();
  ASSERT_EQ(archive.result().status, 0) << archive.result().err;
  EXPECT_EQ(archive.result().err, "");
  EXPECT_EQ(compare_trees(source_file("tests/e2e/mime/expected"), archive.out_dir(), footer_url()), "");
  EXPECT_EQ(broken_links(archive.out_dir()), std::vector<std::string>{});
}

// Message by message in update mode, the modern-mail archive comes out as
// the normal run makes it, attachments included.
TEST(EndToEnd, MimeArchiveBuiltByUpdateRunsEqualsTheNormalRun) {
  scoped_temp_dir home, work;
  std::string dir = work.file("out");
  std::map<std::string, std::string> env = quiet_environment(home.path());
  env["CV_MIME"] = "1";
  for (const std::string& message : split_messages(read_file(source_file("tests/e2e/mime/input.mbox")))) {
    run_result update = run_corvane({{"-c", "NONE", "-u", "-i", "-d", dir, "-l", "mime"}, env, message, ""});
    ASSERT_EQ(update.status, 0) << update.err;
  }
  EXPECT_EQ(compare_trees(source_file("tests/e2e/mime/expected"), dir, footer_url()), "");
}

// A mailbox saved with a byte-order mark before its first separator line,
// as editors write one: modern mail reads it as the mailbox without the
// mark, from a file (by one reader and in parts) and from standard input.
TEST(EndToEnd, MimeMailboxWithAByteOrderMarkGivesTheHandWrittenArchive) {
  scoped_temp_dir home, work;
  std::string marked = "\xEF\xBB\xBF" + read_file(source_file("tests/e2e/mime/input.mbox"));
  write_file(work.file("marked.mbox"), marked);
  std::map<std::string, std::string> env = quiet_environment(home.path());
  env["CV_MIME"] = "1";
  struct {
    const char* label;
    const char* threads;
    bool from_stdin;
  } cases[] = {{"one-reader", "1", false}, {"in-parts", "4", false}, {"stdin", "1", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string dir = work.file(c.label);
    env["CV_THREADS"] = c.threads;
    std::vector<std::string> args{"-c", "NONE", "-d", dir, "-l", "mime"};
    if (c.from_stdin) {
      args.push_back("-i");
    } else {
      args.insert(args.end(), {"-m", work.file("marked.mbox")});
    }
    run_result result = run_corvane({args, env, c.from_stdin ? marked : "", ""});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(compare_trees(source_file("tests/e2e/mime/expected"), dir, footer_url()), "");
  }
}

// Without modern mail every byte is read as written: the marked first line
// is no separator line, so the first message has no separator date; every
// other message's page is as without the mark.
TEST(EndToEnd, PlainMailboxWithAByteOrderMarkKeepsItsFirstLineAsWritten) {
  converted_archive plain = convert_basic();
  ASSERT_EQ(plain.result().status, 0) << plain.result().err;
  scoped_temp_dir dir;
  write_file(dir.file("marked.mbox"), "\xEF\xBB\xBF" + read_file(plain.mbox()));
  converted_archive marked(dir.file("marked.mbox"), {"-l", "basic"});
  ASSERT_EQ(marked.result().status, 0) << marked.result().err;
  std::string first = read_file(marked.out_dir() + "/0000.html");
  EXPECT_TRUE(first.starts_with("<!-- received=\"\" -->\n<!-- sent=\"Mon, 15 Jun 1998")) << first;
  for (const char* page : {"0001.html", "0002.html", "0003.html", "0004.html", "0005.html", "0006.html"})
    EXPECT_EQ(first_difference(read_file(plain.out_dir() + "/" + page),
                               read_file(marked.out_dir() + "/" + page)), "") << page;
}

// Attachments are written like their pages: a second run leaves them as
// they are, a run with overwrite writes them again.
TEST(EndToEnd, MimeAttachmentsAreWrittenAgainOnlyWithOverwrite) {
  scoped_temp_dir home, work;
  std::string dir = work.file("out");
  std::map<std::string, std::string> env = quiet_environment(home.path());
  env["CV_MIME"] = "1";
  std::vector<std::string> args{"-c", "NONE", "-m", source_file("tests/e2e/mime/input.mbox"), "-d", dir, "-l", "mime"};
  ASSERT_EQ(run_corvane({args, env, "", ""}).status, 0);
  std::string saved = read_file(dir + "/0006-1.txt");
  write_file(dir + "/0006-1.txt", "edited\n");
  ASSERT_EQ(run_corvane({args, env, "", ""}).status, 0);
  EXPECT_EQ(read_file(dir + "/0006-1.txt"), "edited\n");
  args.push_back("-x");
  ASSERT_EQ(run_corvane({args, env, "", ""}).status, 0);
  EXPECT_EQ(read_file(dir + "/0006-1.txt"), saved);
}

// A mailbox that gathered messages from several programs: each message is
// read by the line ends of its own separator line.
TEST(EndToEnd, CrLfMessagesAmongLfOnesGiveTheArchiveOfTheAllLfMailbox) {
  converted_archive lf = convert_basic();
  ASSERT_EQ(lf.result().status, 0) << lf.result().err;
  std::string mbox = read_file(lf.mbox());
  for (int first = 0; first <= 1; ++first) {
    SCOPED_TRACE(first == 0 ? "CR LF first" : "LF first");
    scoped_temp_dir dir;
    std::string mixed = alternate_crlf(mbox, first);
    ASSERT_NE(mixed.find("\r\n\r\n"), std::string::npos);  // a CR LF header does end
    write_file(dir.file("mixed.mbox"), mixed);
    converted_archive archive(dir.file("mixed.mbox"), {"-l", "basic"});
    ASSERT_EQ(archive.result().status, 0) << archive.result().err;
    EXPECT_EQ(compare_trees(lf.out_dir(), archive.out_dir(), {}), "");
  }
}

TEST(EndToEnd, SampleMailboxGivesTheCheckedInArchive) {
  converted_archive archive = convert_sample();
  ASSERT_EQ(archive.result().status, 0) << archive.result().err;
  EXPECT_EQ(archive.result().err, "");
  EXPECT_EQ(compare_trees(source_file("tests/e2e/sample/expected"), archive.out_dir(), footer_url()), "");
}

TEST(EndToEnd, SampleArchiveLinksResolve) {
  converted_archive archive = convert_sample();
  ASSERT_EQ(archive.result().status, 0) << archive.result().err;
  EXPECT_FALSE(file_names(archive.out_dir()).empty());
  EXPECT_EQ(broken_links(archive.out_dir()), std::vector<std::string>{});
}

// The checker itself: a link check that passes everything would hide every
// broken archive.
TEST(LinkCheck, ReportsMissingFilesAndAnchorsOnly) {
  scoped_temp_dir dir;
  write_file(dir.file("a.html"),
             "<a name=\"top\"><a href=\"b.html#7\">ok</a> <a href=\"#top\">self</a>\n"
             "<a href=\"http://example.org/x.html\">web</a><a href=\"mailto:x@example.org\">mail</a>\n"
             "<a href=\"news:comp.misc\">news</a><a href=\"..\">up</a>\n"
             "<a href=\"c.html\">missing page</a><a href=\"b.html#8\">missing anchor</a>\n"
             "<a href=\"#nowhere\">missing own anchor</a><a href=\"\">empty</a>\n");
  write_file(dir.file("b.html"), "<li> <a href=\"a.html\">x</a> <a name=\"7\"><i>n</i></a>\n<!-- name=\"8\" -->\n");
  write_file(dir.file("notes.txt"), "<a href=\"gone.html\">not a page</a>\n");
  EXPECT_EQ(broken_links(dir.path()), (std::vector<std::string>{"a.html: c.html (no such file)",
                                                                "a.html: b.html#8 (no such anchor)",
                                                                "a.html: #nowhere (no such anchor)",
                                                                "a.html: empty href"}));
}

TEST(ArchiveTree, FirstDifferenceShowsTheFirstDifferingLine) {
  struct {
    const char* label;
    std::string expected, actual, report;
  } cases[] = {
      {"equal", "a\nb\n", "a\nb\n", ""},
      {"second line", "a\nb\nc\n", "a\nB\nc\n", "line 2:\n  expected: b\\n\n  actual:   B\\n\n"},
      {"first byte", "x\n", "y\n", "line 1:\n  expected: x\\n\n  actual:   y\\n\n"},
      {"actual longer", "a\n", "a\nb\n", "line 2:\n  expected: (end of text)\n  actual:   b\\n\n"},
      {"missing newline", "a\n", "a", "line 1:\n  expected: a\\n\n  actual:   a\n"},
      {"backspaces", "\b\b 7%", "\b\b 8%", "line 1:\n  expected: \\b\\b 7%\n  actual:   \\b\\b 8%\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(first_difference(c.expected, c.actual), c.report);
  }
}

TEST(ArchiveTree, ComparisonNamesMissingExtraAndDifferingFiles) {
  scoped_temp_dir expected, actual;
  write_file(expected.file("0000.html"), "same\n");
  write_file(actual.file("0000.html"), "same\n");
  write_file(expected.file("0001.html"), "url @X@\n");
  write_file(actual.file("0001.html"), "url y\n");
  write_file(expected.file("index.html"), "i\n");
  write_file(actual.file("date.html"), "d\n");
  EXPECT_EQ(compare_trees(expected.path(), actual.path(), {{"@X@", "y"}}),
            "missing file index.html\nunexpected file date.html\n");
  EXPECT_EQ(compare_trees(expected.path(), actual.path(), {{"@X@", "z"}}),
            "missing file index.html\nunexpected file date.html\n"
            "0001.html differs at line 1:\n  expected: url z\\n\n  actual:   url y\\n\n");
}
