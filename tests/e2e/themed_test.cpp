// Whole runs with the theme on: the small fixture mailbox, and the
// modern-mail fixture cut into yearly volumes with search, against pages
// written by hand; the same built message by message; the stylesheet left
// to the archive's owner.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/archive_tree.h"
#include "e2e/link_check.h"
#include "hostile/parsed_page.h"
#include "support/run_binary.h"
#include "support/split_mailbox.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string source_file(const std::string& relative) {
  return std::string(CORVANE_SOURCE_DIR) + "/" + relative;
}

std::vector<text_substitution> footer_url() {
  return {{"<a href=\"https://corvane.example.org/\">corvane 1.02</a>",
           std::string("<a href=\"") + CORVANE_DOCS_URL + "\">corvane 1.02</a>"}};
}

// One of the fixtures and the settings it is converted with.
struct fixture {
  std::string mbox;
  std::string label;
  std::map<std::string, std::string> env;
};

const fixture basic{"tests/e2e/basic/input.mbox", "basic", {{"CV_THEME", "1"}}};
const fixture mime_volumes{"tests/e2e/mime/input.mbox",
                           "mime",
                           {{"CV_THEME", "1"}, {"CV_MIME", "1"}, {"CV_VOLUME", "year"},
                            {"CV_SEARCH", "1"}}};

// An archive directory: a normal run, update runs message by message,
// and its files.
class themed_archive {
 public:
  explicit themed_archive(const fixture& f, const std::map<std::string, std::string>& env = {})
      : fixture_(f), env_(quiet_environment(home_.path())) {
    for (const auto& [name, value] : f.env) env_[name] = value;
    for (const auto& [name, value] : env) env_[name] = value;
  }

  std::string dir() const { return work_.file("out"); }

  run_result convert(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"-c", "NONE", "-m", source_file(fixture_.mbox), "-d", dir(),
                                  "-l", fixture_.label};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_corvane({args, env_, "", ""});
  }

  void add_each() {
    for (const std::string& message : split_messages(read_file(source_file(fixture_.mbox)))) {
      run_result update =
          run_corvane({{"-c", "NONE", "-u", "-i", "-d", dir(), "-l", fixture_.label}, env_, message, ""});
      ASSERT_EQ(update.status, 0) << update.err;
    }
  }

  std::string file(const std::string& name) const { return read_file(dir() + "/" + name); }

  // Every file but the state files, by its path inside the archive.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir())) {
      std::string name = fs::relative(entry.path(), dir()).string();
      if (entry.is_regular_file() && !name.ends_with(".state") && !name.ends_with(".map"))
        out[name] = read_file(entry.path().string());
    }
    return out;
  }

 private:
  fixture fixture_;
  scoped_temp_dir home_, work_;
  std::map<std::string, std::string> env_;
};

bool is_page(const std::string& name) {
  return name.find('/') == std::string::npos && name.ends_with(".html") && name[0] >= '0' &&
         name[0] <= '9';
}

// What a reader gets of a page: its text, white space runs as one blank,
// and its links, without what only the theme adds (the skip link, the
// stylesheet, the empty icon) and without the way to the search page,
// which is a field with the theme and a link "[ search ]" without. Links
// out of the archive (those with a scheme) are left out: the theme links
// URLs of the body whole.
std::string text_and_links(const std::string& page) {
  parsed_page parsed = parse_page(page);
  std::string out;
  bool blank = false;
  std::string text = parsed.text;
  for (const std::string cut : {"Skip to the message", "Search the messages", "[ search ]"})
    for (std::size_t at; (at = text.find(cut)) != std::string::npos;) text.erase(at, cut.size());
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  out += "\n";
  for (const std::string& href : parsed.hrefs)
    if (href != "corvane.css" && href != "#message" && href != "search.html" &&
        href.find(':') == std::string::npos)
      out += href + "\n";
  return out;
}

}  // namespace

TEST(Themed, BasicMailboxGivesTheHandWrittenArchive) {
  themed_archive archive(basic);
  run_result run = archive.convert();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(archive.file("corvane.css"), read_file(source_file("src/page_format/corvane.css")));
  ASSERT_EQ(std::remove((archive.dir() + "/corvane.css").c_str()), 0);
  EXPECT_EQ(compare_trees(source_file("tests/e2e/themed/expected"), archive.dir(), footer_url()), "");
}

TEST(Themed, ModernMailInVolumesGivesTheHandWrittenPages) {
  themed_archive archive(mime_volumes);
  run_result run = archive.convert();
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* name : {"index.html", "2020/index.html", "2020/thread.html", "2020/subject.html",
                           "2020/author.html", "0001.html", "0004.html", "search.html"}) {
    SCOPED_TRACE(name);
    std::string expected =
        substitute(read_file(source_file("tests/e2e/themed/volumes/") + name), footer_url());
    EXPECT_EQ(first_difference(expected, archive.file(name)), "");
  }
  EXPECT_EQ(broken_links(archive.dir()), std::vector<std::string>{});
  EXPECT_EQ(broken_links(archive.dir() + "/2020"), std::vector<std::string>{});
}

// Message by message, a themed archive has the indexes (and stylesheet and
// search page) of the normal run, and pages that say and link what those
// of the same fixture built message by message without the theme do.
// (Links out of the archive are those of the normal run, checked above.)
TEST(Themed, UpdateRunsGiveTheNormalRunsIndexesAndTheUnthemedPagesText) {
  for (const fixture& f : {basic, mime_volumes}) {
    SCOPED_TRACE(f.mbox);
    themed_archive normal(f), updated(f), plain(f, {{"CV_THEME", "0"}});
    ASSERT_EQ(normal.convert().status, 0);
    updated.add_each();
    plain.add_each();
    std::map<std::string, std::string> normal_files = normal.files(), updated_files = updated.files();
    std::map<std::string, std::string> plain_files = plain.files();
    EXPECT_EQ(normal_files.size(), updated_files.size());
    for (const auto& [name, text] : normal_files) {
      SCOPED_TRACE(name);
      ASSERT_EQ(updated_files.count(name), 1u);
      if (is_page(name)) {
        EXPECT_EQ(first_difference(text_and_links(plain_files[name]),
                                   text_and_links(updated_files[name])),
                  "");
        EXPECT_NE(updated_files[name].find("<main id=\"message\">"), std::string::npos);
      } else {
        EXPECT_EQ(first_difference(text, updated_files[name]), "");
      }
    }
  }
}

// The stylesheet belongs to the archive's owner once it is written: runs
// leave an edited one alone, and a run with overwrite writes it anew.
TEST(Themed, StylesheetIsWrittenWhenMissingOrWithOverwrite) {
  themed_archive archive(basic);
  ASSERT_EQ(archive.convert().status, 0);
  std::string css = archive.dir() + "/corvane.css";
  write_file(css, "body { color: teal; }\n");
  ASSERT_EQ(archive.convert().status, 0);
  EXPECT_EQ(read_file(css), "body { color: teal; }\n");
  ASSERT_EQ(std::remove(css.c_str()), 0);
  archive.add_each();
  EXPECT_EQ(read_file(css), read_file(source_file("src/page_format/corvane.css")));
  write_file(css, "body { color: teal; }\n");
  ASSERT_EQ(archive.convert({"-x"}).status, 0);
  EXPECT_EQ(read_file(css), read_file(source_file("src/page_format/corvane.css")));
}

// Without the theme no stylesheet is written.
TEST(Themed, NoStylesheetWithoutTheTheme) {
  themed_archive archive(basic, {{"CV_THEME", "0"}});
  ASSERT_EQ(archive.convert().status, 0);
  EXPECT_FALSE(file_exists(archive.dir() + "/corvane.css"));
}
