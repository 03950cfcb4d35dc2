// Reading the header comments of an archive's pages back into the store.
#include "update/archive_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dates/clock.h"
#include "mailbox/reader.h"
#include "pages/article_writer.h"
#include "settings/settings.h"
#include "store/store.h"
#include "support/fixture_mailboxes.h"
#include "support/temp_dir.h"

namespace {

// Gives each test fresh settings, store and clock and a temporary directory of its own, so that
// pages and messages of one test never reach another.
class archive_reader : public testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    reset_store();
    reset_clock();
    // Progress text is off by default; the tests that compare it switch it on after this.
    settings.progress = 0;
    clock_state.zone_name = "UTC";
  }

  // Writes page n with the given first lines and a body after them.
  void write_page(int n, const std::string& head) {
    char name[32];
    // Pads to four digits, so page 7 becomes 0007.html.
    std::snprintf(name, sizeof name, "%.4d.html", n);
    write_file(dir.file(name), head + "<title>devel: x</title>\n<h1>x</h1>\n");
  }

  // A page head as the article writer writes it, every value escaped.
  static std::string head(int n) {
    // The number goes into name, email, subject and id, while both dates are the same on every
    // page. A mix-up of pages therefore shows in those four fields.
    std::string number = std::to_string(n);
    return "<!-- received=\"Mon Jun 15 08:05:09 1998 UTC\" -->\n"
           "<!-- sent=\"Mon, 15 Jun 1998 08:05:09 +0000\" -->\n"
           "<!-- name=\"Writer " + number + "\" -->\n"
           "<!-- email=\"w" + number + "@example.org\" -->\n"
           "<!-- subject=\"Re: Topic " + number + "\" -->\n"
           "<!-- id=\"id" + number + "@example.org\" -->\n"
           "<!-- inreplyto=\"\" -->\n";
  }

  std::string read_quietly() {
    // read_old_headers prints its progress to standard output; capturing it makes the text the
    // return value.
    testing::internal::CaptureStdout();
    read_old_headers(dir.path());
    return testing::internal::GetCapturedStdout();
  }

  scoped_temp_dir dir;
};

// Joins the seven fields in the order of the header lines, so one string comparison covers them
// all. An empty field leaves nothing between its bars: "r|s|n||||" has the first three fields and
// no others.
std::string dump(const message_fields& f) {
  return f.fromdate + "|" + f.date + "|" + f.name + "|" + f.email + "|" + f.subject + "|" +
         f.msgid + "|" + f.inreplyto;
}

TEST_F(archive_reader, ProgressShowsTheCountEveryTenPages) {
  for (int n = 0; n < 23; ++n) write_page(n, head(n));
  settings.progress = 1;
  // Four blanks hold the place of the count. Each update steps back over them with four backspaces
  // and prints the count right-aligned in four columns: at 10, at 20 and once more for the final
  // 23.
  EXPECT_EQ(read_quietly(),
            "Reading old headers...    \b\b\b\b  10\b\b\b\b  20\b\b\b\b  23 articles.\n");
  // After reading, last_message_number is one past the last page read: pages 0 to 22 give 23.
  EXPECT_EQ(store.last_message_number, 23);
}

TEST_F(archive_reader, EmptyDirectoryGivesNoMessages) {
  settings.progress = 1;
  EXPECT_EQ(read_quietly(), "Reading old headers...    \b\b\b\b   0 articles.\n");
  EXPECT_EQ(store.last_message_number, 0);
  EXPECT_EQ(fetch_message(0), nullptr);
}

TEST_F(archive_reader, ReadingStopsAtTheFirstGap) {
  for (int n : {0, 1, 2, 3, 4, 6}) write_page(n, head(n));
  // The directory may be given with or without a slash at its end; both must find the same pages.
  for (std::string path : {dir.path(), dir.path() + "/"}) {
    SCOPED_TRACE(path);
    // Both rounds read the same pages, so the second must not find the messages of the first in
    // the store.
    reset_store();
    read_old_headers(path);
    // Pages 0 to 4 are read. Page 6 exists but lies behind the missing page 5, so it must not be
    // entered.
    EXPECT_EQ(store.last_message_number, 5);
    ASSERT_NE(fetch_message(4), nullptr);
    EXPECT_EQ(fetch_message(4)->fields.name, "Writer 4");
    EXPECT_EQ(fetch_message(5), nullptr);
    EXPECT_EQ(fetch_message(6), nullptr);
  }
}

// Threads read blocks of pages side by side; the pages entered, their
// order, the progress and the gap that ends the archive stay the same.
// More pages than one block of two threads, the gap in the second block.
TEST_F(archive_reader, SeveralThreadsReadWhatOneReads) {
  constexpr int pages = 2100, gap = 2060;
  // Pages 2061 to 2099 do exist. A thread may read them, but nothing of them may reach the store,
  // the progress text or the identities.
  for (int n = 0; n < pages; ++n)
    if (n != gap) write_page(n, head(n));
  settings.progress = 1;
  std::string single_progress, single_store;
  // One worker has to come first, since its progress and store are what the runs with two and
  // three are compared with.
  for (unsigned workers : {1u, 2u, 3u}) {
    SCOPED_TRACE(workers);
    reset_store();
    testing::internal::CaptureStdout();
    std::vector<file_identity> identities = read_old_headers(dir.path(), header_state{}, workers);
    std::string progress = testing::internal::GetCapturedStdout();
    EXPECT_EQ(store.last_message_number, gap);
    // One identity is returned for each page entered, here 0 to 2059.
    EXPECT_EQ(identities.size(), std::size_t{gap});
    std::string all;
    // The loop includes the gap itself, which must add "none" to the text.
    for (int n = 0; n <= gap; ++n)
      all += fetch_message(n) ? dump(fetch_message(n)->fields) + "\n" : "none\n";
    // The author order goes in as message numbers, so messages entered with the right fields but
    // sorted differently still make the texts differ.
    for (const sort_node* node : author_order()) all += std::to_string(node->number) + " ";
    if (workers == 1) {
      single_progress = progress;
      single_store = all;
    }
    EXPECT_EQ(progress, single_progress);
    EXPECT_EQ(all, single_store);
  }
}

TEST_F(archive_reader, MessagesEnterTheOrdersWithAPlaceholderBody) {
  write_page(0, head(0));
  write_page(1, head(1));
  read_old_headers(dir.path());
  ASSERT_NE(fetch_message(1), nullptr);
  EXPECT_EQ(dump(fetch_message(1)->fields),
            "Mon Jun 15 08:05:09 1998 UTC|Mon, 15 Jun 1998 08:05:09 +0000|Writer 1|"
            "w1@example.org|Re: Topic 1|id1@example.org|");
  // The body holds one line with empty text, not no line at all. The size is asserted first
  // because the next check dereferences begin().
  ASSERT_EQ(fetch_message(1)->body.size(), 1u);
  EXPECT_EQ((*fetch_message(1)->body.begin()).text, "");
  ASSERT_EQ(subject_order().size(), 2u);
  EXPECT_EQ(subject_order()[0]->subject, "Topic 0");  // reply prefix removed
  // The two orders carry different dates: a subject node has the sent date, a date node the
  // received one. The date node also keeps the "Re: " that the subject node has lost.
  EXPECT_EQ(subject_order()[0]->date, "Mon, 15 Jun 1998 08:05:09 +0000");
  ASSERT_EQ(date_order(settings.reverse != 0).size(), 2u);
  EXPECT_EQ(date_order(settings.reverse != 0)[0]->date, "Mon Jun 15 08:05:09 1998 UTC");
  EXPECT_EQ(date_order(settings.reverse != 0)[0]->subject, "Re: Topic 0");
  EXPECT_EQ(author_order().size(), 2u);
  EXPECT_EQ(store.oldest_seconds, 897984309);
}

TEST_F(archive_reader, FieldsComeBackWhole) {
  // Each head is a whole page and `expected` its fields as dump() joins them. In the fourth case
  // the only quote of the first line opens a value that runs through the newline, and the second
  // line has no quote, so its field is empty.
  struct {
    const char* label;
    std::string head;
    std::string expected;
  } cases[] = {
      {"quotes inside a value",
       "<!-- received=\"r\" -->\n<!-- sent=\"s\" -->\n"
       "<!-- name=\"Al \"the \"Ace\" Bo\" -->\n<!-- email=\"e\" -->\n"
       "<!-- subject=\"x\" -->\n<!-- id=\"i\" -->\n<!-- inreplyto=\"\" -->\n",
       "r|s|Al \"the \"Ace\" Bo|e|x|i|"},
      {"every value unescaped",
       "<!-- received=\"a&amp;b\" -->\n<!-- sent=\"&lt;s&gt;\" -->\n"
       "<!-- name=\"--&gt; &lt;script&gt;\" -->\n<!-- email=\"&lt;e@x&gt;\" -->\n"
       "<!-- subject=\"1 &lt; 2 &amp;&amp; 3 &gt; 2 &c\" -->\n<!-- id=\"i&amp;d\" -->\n"
       "<!-- inreplyto=\"&lt;ref&gt;\" -->\n",
       "a&b|<s>|--> <script>|<e@x>|1 < 2 && 3 > 2 &c|i&d|<ref>"},
      {"short page", "<!-- received=\"r\" -->\n<!-- sent=\"s\" -->\n<!-- name=\"n\" -->\n",
       "r|s|n||||"},
      {"one quote keeps the line end, none gives empty",
       "<!-- received=\"r -->\nno quote here\n", "r -->\n||||||"},
      {"last line without line end",
       "<!-- received=\"r\" -->\n<!-- sent=\"s\" -->\n<!-- name=\"n\" -->\n"
       "<!-- email=\"e\" -->\n<!-- subject=\"x\" -->\n<!-- id=\"i\" -->\n"
       "<!-- inreplyto=\"t\" -->",
       "r|s|n|e|x|i|t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case rewrites page 0000.html, so the message of the case before must leave the store
    // first.
    reset_store();
    write_file(dir.file("0000.html"), c.head);
    read_old_headers(dir.path());
    ASSERT_NE(fetch_message(0), nullptr);
    EXPECT_EQ(dump(fetch_message(0)->fields), c.expected);
  }
}

// Values are cut to their field bounds after unescaping: a hand-edited page
// may hold more, and an escaped value may be five times as long as its field.
TEST_F(archive_reader, ValuesAreCutToTheirBounds) {
  struct {
    std::size_t line;  // 0-based header line
    std::size_t bound;
  } fields[] = {{0, 79}, {1, 79}, {2, 79}, {3, 79}, {4, 99}, {5, 79}, {6, 239}};
  for (const auto& f : fields) {
    // One below the bound, the bound itself and one above it: for 79 the values come back with 78,
    // 79 and 79 characters.
    for (std::size_t length : {f.bound - 1, f.bound, f.bound + 1}) {
      SCOPED_TRACE(testing::Message() << "line " << f.line << " length " << length);
      std::string lines[7];
      // All lines use the same key, so it is the position of a line that decides which field it
      // fills.
      for (std::size_t i = 0; i < 7; ++i) lines[i] = "<!-- k=\"\" -->\n";
      std::string value;
      // Five bytes that unescape to one. At length 80 the line carries 400 bytes of value and must
      // still give 79 ampersands; cutting the escaped text to 79 bytes would leave only 15 whole
      // entities.
      for (std::size_t i = 0; i < length; ++i) value += "&amp;";
      lines[f.line] = "<!-- k=\"" + value + "\" -->\n";
      // The views point into `lines`, so they are taken after its last change and used while it
      // lives.
      std::vector<std::string_view> views(std::begin(lines), std::end(lines));
      message_fields read = fields_from_header_lines(views);
      // The array has the order of the header lines, so f.line picks the field that was filled.
      std::string values[7] = {read.fromdate, read.date,  read.name,     read.email,
                               read.subject,  read.msgid, read.inreplyto};
      EXPECT_EQ(values[f.line], std::string(std::min(length, f.bound), '&'));
    }
  }
}

// The fields a run lists for a page without reading it back are the ones
// reading it back gives: over every fixture mailbox, and for values that
// do not come back (a line end, a value over its bound).
TEST_F(archive_reader, FieldsListedUnreadAreTheOnesReadBack) {
  // Counts the messages really compared. Without the check after the loops, a read_back_unchanged
  // that refused everything would let the test pass.
  int listed = 0;
  for (int mime : {0, 1}) {
    settings.mime = mime;
    for (const std::string& path : fixture_mailboxes()) {
      SCOPED_TRACE(path + ", mime " + std::to_string(mime));
      reset_store();
      read_mailbox(path, false, false);
      for (std::int32_t n = 0; n <= store.last_message_number; ++n) {
        const message_entry* message = fetch_message(n);
        if (message == nullptr) continue;
        if (!read_back_unchanged(message->fields)) continue;
        ++listed;
        // The page is built and parsed in memory, with no file in between.
        EXPECT_EQ(dump(fields_from_page(article_page(*message, "devel"))), dump(message->fields))
            << "message " << n;
      }
    }
  }
  EXPECT_GT(listed, 100);
  message_fields fields;
  EXPECT_TRUE(read_back_unchanged(fields));
  fields.name = "Al \"Ace\" --> <&amp;>";
  // Exactly at the bound of 239 although its escaped form has 1195 bytes; the bound applies to the
  // plain value.
  fields.inreplyto = std::string(239, '&');
  EXPECT_TRUE(read_back_unchanged(fields));
  message_fields broken = fields;
  // A newline would end the header line in the middle of the value.
  broken.subject = "two\nlines";
  EXPECT_FALSE(read_back_unchanged(broken));
  // Starts again from the good fields, so the email, one byte over its bound of 79, is the only
  // reason left for a refusal.
  broken = fields;
  broken.email = std::string(80, 'e');
  EXPECT_FALSE(read_back_unchanged(broken));
}

// Inner quotes belong to the value because it ends at the last quote. With a single quote the
// value is whatever follows it, newline included; for a line that is just one quote that is
// nothing.
TEST(comment_value, RunsFromTheFirstToTheLastQuote) {
  struct {
    std::string line;
    std::string value;
  } cases[] = {
      {"<!-- name=\"Al\" -->\n", "Al"},
      {"<!-- name=\"\" -->\n", ""},
      {"<!-- name=\"A \"B\" C\" -->\n", "A \"B\" C"},
      {"<!-- name=\"rest\n", "rest\n"},
      {"no quote\n", ""},
      {"\"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(comment_value(c.line), c.value) << c.line;
}

// The text is unescaped in one pass: "&amp;lt;" gives "&lt;" and not "<". An entity without its
// semicolon stays as it is.
TEST(unescape_html, UndoesTheThreeEntitiesOnly) {
  struct {
    std::string text;
    std::string plain;
  } cases[] = {
      {"&lt;b&gt; &amp; c", "<b> & c"},
      {"&amp;lt;", "&lt;"},
      {"&quot; &nbsp; &lt &gt &amp", "&quot; &nbsp; &lt &gt &amp"},
      {"&&lt;", "&<"},
      {"", ""},
      {"&", "&"},
  };
  for (const auto& c : cases) EXPECT_EQ(unescape_html(c.text), c.plain) << c.text;
}

}  // namespace
