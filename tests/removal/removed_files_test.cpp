// The files around a removed message's page: the link lines of other pages
// that name it, and the files kept for it alone.
#include <gtest/gtest.h>

#include "removal/removed_files.h"

namespace {

// The link keeps its target and loses just its text, which held the author and subject. A line
// must have the whole navigation form up to its LF or the end of the page, so a link within body
// text stays, and so does a line ending in CR LF.
TEST(RemovedFiles, LinkLinesToThePageShowTheRemovedFormAndNothingElseChanges) {
  const struct {
    std::string label, page, expected;
  } cases[] = {
      {"navigation line", "<li> <b>Reply:</b> <a href=\"0007.html\">Zed: \"phone\"</a>\n",
       "<li> <b>Reply:</b> <a href=\"0007.html\">(removed)</a>\n"},
      {"several, one page", "x\n<li> <b>Next message:</b> <a href=\"0007.html\">A: \"b\"</a>\ny\n"
                            "<li> <b>In reply to:</b> <a href=\"0007.html\">A: \"b\"</a>\n",
       "x\n<li> <b>Next message:</b> <a href=\"0007.html\">(removed)</a>\ny\n"
       "<li> <b>In reply to:</b> <a href=\"0007.html\">(removed)</a>\n"},
      {"another page", "<li> <b>Reply:</b> <a href=\"0070.html\">A: \"b\"</a>\n",
       "<li> <b>Reply:</b> <a href=\"0070.html\">A: \"b\"</a>\n"},
      {"a link in the body", "In-Reply-To: <a href=\"0007.html\">&lt;id@x&gt;</a>\n",
       "In-Reply-To: <a href=\"0007.html\">&lt;id@x&gt;</a>\n"},
      {"last line without end", "<li> <b>Reply:</b> <a href=\"0007.html\">A: \"b\"</a>",
       "<li> <b>Reply:</b> <a href=\"0007.html\">(removed)</a>"},
      {"CR LF kept", "<li> <b>Reply:</b> <a href=\"0007.html\">A</a>\r\n",
       "<li> <b>Reply:</b> <a href=\"0007.html\">A</a>\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(with_removed_links(c.page, 7), c.expected);
  }
}

// The number is padded to four digits, so 7 is matched as "0007" and 12345 as it stands. After it
// comes ".txt", or "-", digits and a non-empty extension without a slash. The page itself,
// 0007.html, does not count.
TEST(RemovedFiles, FilesOfAMessageAreItsSavedMessageAndAttachments) {
  const struct {
    std::string name;
    bool of_seven;
  } cases[] = {
      {"0007.txt", true},   {"0007-1.png", true},  {"0007-12.bin", true}, {"0007.html", false},
      {"0070-1.png", false}, {"0007-.png", false}, {"0007-1", false},     {"0007-1.", false},
      {"0007-x.png", false}, {"t/0007.mbox", false}, {"0007-1.a/b", false}, {"10007.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_file_of_message(c.name, 7), c.of_seven) << c.name;
  EXPECT_TRUE(is_file_of_message("12345-2.pdf", 12345));
  // The names come back in page order. Another message's file is passed over, and so is a full URL
  // that merely ends in a matching name.
  std::string page =
      "<a href=\"0007-1.png\" download=\"x.png\">x</a><a href=\"0007.txt\">o</a>"
      "<a href=\"0008-1.png\">y</a><a href=\"http://e.org/0007-1.png\">z</a><a href=\"0007-2.pdf\">";
  EXPECT_EQ(files_linked_from(page, 7), (std::vector<std::string>{"0007-1.png", "0007.txt", "0007-2.pdf"}));
}

}  // namespace
