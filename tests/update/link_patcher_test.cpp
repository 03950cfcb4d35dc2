// Inserting links to a new message into older pages.
#include "update/link_patcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "mailbox/extract.h"
#include "page_format/page_lines.h"
#include "settings/settings.h"
#include "store/store.h"
#include "support/temp_dir.h"
#include "update/page_patch.h"

namespace {

// The two navigation blocks of an article page around its body, with the
// lines `next`, `thread` and `replies` behind or before their markers.
std::string page_with(const std::string& next, const std::string& thread,
                      const std::string& replies) {
  // The same block stands above and below the body, so an expected page built with a new line in
  // one argument demands that line in both places, and nowhere else.
  std::string block = "<!-- next=\"start\" -->\n" + next +
                      "<li> <b>Previous message:</b> <a href=\"0000.html\">A: \"x\"</a>\n"
                      "<!-- nextthread=\"start\" -->\n" + thread + replies +
                      "<!-- reply=\"end\" -->\n";
  return "<!-- received=\"\" -->\n<title>devel: x</title>\n<ul>\n" + block +
         "</ul>\n<hr>\n<!-- body=\"start\" -->\nthe body\n"
         "<!-- body=\"end\" -->\n<hr>\n<p>\n<ul>\n" + block + "</ul>\n";
}

// A reply line that is already on a page before patching. No page 9 is needed, since the line only
// shows where new text lands beside old text.
const std::string reply_to_9 = "<li> <b>Reply:</b> <a href=\"0009.html\">Old: \"older\"</a>\n";

// Messages live in the store while pages are plain files that each test writes itself, so a page
// can be in any earlier state. A test adds its messages, calls build_threads once they are all in,
// writes the pages and then patches; the thread links depend on that order.
class link_patcher : public testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    reset_store();
    settings.progress = 0;
  }

  // Numbers follow store.last_message_number, which this moves on, so the first message after a
  // reset is 0. The minute in the separator date grows with the number (message 0 at 08:10,
  // message 3 at 08:13), which keeps the messages in date order; it stays a valid minute up to
  // message 49.
  void add_message(const std::string& msgid, const std::string& inreplyto,
                   const std::string& subject, const std::string& name = "Someone") {
    std::int32_t n = store.last_message_number + 1;
    message_fields fields{"(no date)", name,      "someone@example.org",
                          msgid,       subject,   inreplyto,
                          "Mon Jun 15 08:" + std::to_string(10 + n) + ":00 1998 UTC"};
    insert_message(n, fields, message_body{});
    insert_sorted_all(n, strip_reply_prefix(subject));
    store.last_message_number = n;
  }

  // Pads the number to four digits, so page(3) is 0003.html, the same form the links use.
  std::string page(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "%.4d.html", n);
    return dir.file(name);
  }

  scoped_temp_dir dir;
};

// Patches, of the pages the store names for message n, only the one
// `page` names: so each link can be seen apart from the others.
void patch_only(const std::string& dir, std::int32_t n, std::int32_t pages_linking_to::*page) {
  // Lets the cases with a number outside the store pass through without patching anything.
  const message_entry* message = fetch_message(n);
  if (message == nullptr) return;
  // The two members not copied keep their default values, so this relies on a default
  // pages_linking_to naming no page.
  pages_linking_to only;
  only.*page = stored_pages_linking_to(n).*page;
  patch_links_to(dir, n, message->fields, only);
}

// The link of the page before message m + 1 to it.
void patch_next_link(const std::string& dir, std::int32_t m) {
  // The new message is m + 1 and the page to change is m, so patch_next_link(dir, 0) writes a link
  // to 0001.html into 0000.html.
  patch_only(dir, m + 1, &pages_linking_to::previous);
}

// The link of the page of the message n answers to n.
void patch_reply_link(const std::string& dir, std::int32_t n) {
  patch_only(dir, n, &pages_linking_to::answered);
}

// The link of the page before n in its thread to n.
void patch_thread_link(const std::string& dir, std::int32_t n) {
  patch_only(dir, n, &pages_linking_to::before_in_thread);
}

TEST_F(link_patcher, NextLinkGoesBehindEachNextMarker) {
  add_message("a@x", "", "Plans");
  // Name and subject hold characters that must be escaped when they are copied into the link.
  add_message("b@x", "", "Plans & more", "Bob <b>");
  build_threads(settings.reverse != 0);
  write_file(page(0), page_with("", "", ""));
  patch_next_link(dir.path(), 0);
  EXPECT_EQ(read_file(page(0)),
            page_with("<li> <b>Next message:</b> <a href=\"0001.html\">Bob &lt;b&gt;: \"Plans "
                      "&amp; more\"</a>\n",
                      "", ""));
}

TEST_F(link_patcher, ReplyFoundBySubjectGetsAReplyLineAfterTheOthers) {
  add_message("a@x", "", "Plans");
  // The reference is the subject of message 0, not its msgid "a@x", so the answered message can
  // only be found by subject.
  add_message("b@x", "Plans", "Re: Plans", "Bob");
  build_threads(settings.reverse != 0);
  write_file(page(0), page_with("", "", reply_to_9));
  patch_reply_link(dir.path(), 1);
  EXPECT_EQ(read_file(page(0)),
            page_with("", "",
                      reply_to_9 + "<li> <b>Reply:</b> <a href=\"0001.html\">Bob: \"Re: "
                                   "Plans\"</a>\n"));
}

TEST_F(link_patcher, NewNextInThreadComesFirst) {
  add_message("m0", "", "Topic");
  add_message("m1", "m0", "Re: Topic", "One");
  add_message("m2", "m0", "Re: Topic", "Two");
  add_message("m3", "m1", "Re: Topic", "Three");  // new: thread order 0 1 3 2
  build_threads(settings.reverse != 0);
  // Until m3 came, m2 followed m1 in the thread, so page 1 already links to 0002.html. As m3
  // answers m1, it now stands between them. The patch adds the new line directly behind the marker
  // and keeps the old one below it.
  std::string old_next = "<li> <b>Next in thread:</b> <a href=\"0002.html\">Two: \"Re: Topic\"</a>\n";
  write_file(page(1), page_with("", old_next, ""));
  patch_thread_link(dir.path(), 3);
  EXPECT_EQ(read_file(page(1)),
            page_with("",
                      "<li> <b>Next in thread:</b> <a href=\"0003.html\">Three: \"Re: "
                      "Topic\"</a>\n" + old_next,
                      ""));
}

TEST_F(link_patcher, NothingToLinkLeavesPagesAlone) {
  add_message("m0", "", "Topic");
  add_message("m1", "", "Other");        // answers nothing, starts a thread
  add_message("m2", "nowhere", "Third");  // reference finds nothing
  build_threads(settings.reverse != 0);
  // In the first row the new message would be 3, which the store lacks; in the second it is
  // message 0, which has no page before it. Messages 1 and 2 are present but answer nothing that
  // can be found, and message 1 also has no predecessor in a thread.
  struct {
    const char* label;
    void (*patch)(const std::string&, std::int32_t);
    std::int32_t number;
  } cases[] = {
      {"next of the last message", patch_next_link, 2},
      {"next before message 0", patch_next_link, -1},
      {"reply without reference", patch_reply_link, 1},
      {"reply to nothing found", patch_reply_link, 2},
      {"thread start", patch_thread_link, 1},
      {"missing message", patch_thread_link, 7},
  };
  std::string original = page_with("", "", "");
  for (int n = 0; n < 3; ++n) write_file(page(n), original);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.patch(dir.path(), c.number);
    // All three pages are compared after each case, so a link put into the wrong page is caught as
    // well.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(read_file(page(n)), original) << n;
  }
}

// A reply to the message before it: the store names that one page in all
// three places, and it gets all three links to the new message, written
// with the new message's name and subject.
TEST_F(link_patcher, OnePageGetsAllThreeLinksToAReplyOfItsOwn) {
  add_message("m0", "", "Topic");
  add_message("m1", "m0", "Re: Topic & more", "Al <a>");
  build_threads(settings.reverse != 0);
  pages_linking_to pages = stored_pages_linking_to(1);
  EXPECT_EQ(pages.previous, 0);
  EXPECT_EQ(pages.answered, 0);
  EXPECT_EQ(pages.before_in_thread, 0);
  // -1 stands for no page: message 0 has nothing before it, and message 5 is not in the store.
  EXPECT_EQ(stored_pages_linking_to(0).previous, -1);
  EXPECT_EQ(stored_pages_linking_to(5).answered, -1);
  write_file(page(0), page_with("", "", ""));
  patch_links_to(dir.path(), 1, fetch_message(1)->fields, pages);
  const std::string named = "<a href=\"0001.html\">Al &lt;a&gt;: \"Re: Topic &amp; more\"</a>\n";
  EXPECT_EQ(read_file(page(0)),
            page_with("<li> <b>Next message:</b> " + named, "<li> <b>Next in thread:</b> " + named,
                      "<li> <b>Reply:</b> " + named));
}

TEST_F(link_patcher, RemovedPageIsNotCreatedAgain) {
  add_message("m0", "", "Topic");
  add_message("m1", "m0", "Re: Topic");
  build_threads(settings.reverse != 0);
  // Page 0 was never written, yet the store names it for all three links. Each patch has to pass
  // over the missing file, since creating it would bring back a page that someone removed.
  patch_next_link(dir.path(), 0);
  patch_reply_link(dir.path(), 1);
  patch_thread_link(dir.path(), 1);
  EXPECT_FALSE(file_exists(page(0)));
}

TEST_F(link_patcher, PatchedPageKeepsItsPermissionBits) {
  add_message("m0", "", "Topic");
  add_message("m1", "", "Other");
  build_threads(settings.reverse != 0);
  write_file(page(0), page_with("", "", ""));
  // 0640 differs from the mode a newly made file commonly gets, so replacing the page by a new
  // file without carrying the bits over would show.
  ASSERT_EQ(::chmod(page(0).c_str(), 0640), 0);
  patch_next_link(dir.path(), 0);
  struct stat status;
  ASSERT_EQ(::stat(page(0).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  // Without this check the test would also pass if the page had not been patched at all.
  EXPECT_NE(read_file(page(0)).find("Next message"), std::string::npos);
}

TEST(insert_at_markers, MarkersCountOnlyAtTheStartOfALine) {
  // Lengths around 999 test that a long line is not taken for several lines. A scan in pieces of
  // 999 bytes would find the marker behind x999 at the start of a piece, but it is still in the
  // middle of a line and must not match. With 998 bytes and a line end, or 999 and a line end, the
  // marker does start a line and matches.
  const std::string x999(999, 'x');
  // 2500 bytes are more than two pieces of 999, so losing or splitting part of a long line would
  // be seen in the copied page.
  const std::string long_line = std::string(2500, 'y') + "\n";
  // "Behind" means after the whole line that holds the marker, and "before" means ahead of that
  // line. When the marker's line has no line end, the new text follows it directly and none is
  // added. A page without a match comes back unchanged.
  struct {
    const char* label;
    std::string page;
    std::string_view marker;
    marker_side side;
    std::string expected;
  } cases[] = {
      {"behind", "a\n<!-- next=\"start\" -->\nb\n", next_marker, marker_side::behind,
       "a\n<!-- next=\"start\" -->\nNEW\nb\n"},
      {"before", "a\n<!-- reply=\"end\" -->\nb\n", reply_marker, marker_side::before,
       "a\nNEW\n<!-- reply=\"end\" -->\nb\n"},
      {"next does not match nextthread", "<!-- nextthread=\"start\" -->\n", next_marker,
       marker_side::behind, "<!-- nextthread=\"start\" -->\n"},
      {"nextthread", "<!-- nextthread=\"start\" -->\n", thread_marker, marker_side::behind,
       "<!-- nextthread=\"start\" -->\nNEW\n"},
      {"not at line start", " <!-- next=\"start\" -->\n", next_marker, marker_side::behind,
       " <!-- next=\"start\" -->\n"},
      {"second piece of a long line", x999 + "<!-- next= -->\n", next_marker,
       marker_side::behind, x999 + "<!-- next= -->\n"},
      {"second piece, reply marker before it", x999 + "<!-- reply=\"end\" -->\n", reply_marker,
       marker_side::before, x999 + "<!-- reply=\"end\" -->\n"},
      {"third piece of a long line", x999 + x999 + "<!-- nextthr -->\n", thread_marker,
       marker_side::behind, x999 + x999 + "<!-- nextthr -->\n"},
      {"one byte later is inside a piece", "z" + x999 + "<!-- next= -->\n", next_marker,
       marker_side::behind, "z" + x999 + "<!-- next= -->\n"},
      {"line of exactly 999 before it", x999.substr(1) + "\n<!-- next= -->\n", next_marker,
       marker_side::behind, x999.substr(1) + "\n<!-- next= -->\nNEW\n"},
      {"line of 999 and its line end as a piece", x999 + "\n<!-- next= -->\n", next_marker,
       marker_side::behind, x999 + "\n<!-- next= -->\nNEW\n"},
      {"long lines kept", long_line + "<!-- next=\"start\" -->\n" + long_line, next_marker,
       marker_side::behind, long_line + "<!-- next=\"start\" -->\nNEW\n" + long_line},
      {"no line end at the end", "<!-- reply=\"end\" -->", reply_marker, marker_side::behind,
       "<!-- reply=\"end\" -->NEW\n"},
      {"empty page", "", next_marker, marker_side::behind, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(insert_at_markers(c.page, c.marker, "NEW\n", c.side), c.expected);
  }
}

}  // namespace

TEST(replace_line_after_marker, ReplacesOnlyTheLineRightAfterTheFirstMarker) {
  const std::string x999(999, 'x');
  const std::string marker = "<!-- reply=\"end\" -->\n";
  // The line is replaced only if it comes straight after the first marker line and begins with the
  // given start. If the first marker is followed by something else, the search ends there, even
  // when a later marker has a fitting line. The new text brings its own line end, so an old last
  // line without one gains it.
  struct {
    const char* label;
    std::string page;
    std::string expected;
  } cases[] = {
      {"replaced", "a\n" + marker + "<li> D: old\n</ul>\n", "a\n" + marker + "NEW\n</ul>\n"},
      {"first marker only", marker + "<li> D: old\n" + marker + "<li> D: old\n",
       marker + "NEW\n" + marker + "<li> D: old\n"},
      {"not right after the first marker", marker + "x\n<li> D: old\n" + marker + "<li> D: old\n",
       marker + "x\n<li> D: old\n" + marker + "<li> D: old\n"},
      {"marker inside a long line", x999 + marker + "<li> D: old\n", x999 + marker + "<li> D: old\n"},
      {"line without its start", marker + "<li> E: old\n", marker + "<li> E: old\n"},
      {"last line", marker + "<li> D: old", marker + "NEW\n"},
      {"no marker", "<li> D: old\n", "<li> D: old\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(replace_line_after_marker(c.page, reply_marker, "<li> D:", "NEW\n"), c.expected);
  }
}

namespace {

// A page whose first navigation block ends with a line of links to the
// message as sent, naming the thread mailbox of `first`.
std::string page_with_saved_links(std::int32_t n, std::int32_t first) {
  std::string line;
  append_saved_links_line(line, n, first);
  std::string page = page_with("", "", "");
  // The first "</ul>" comes right behind the first reply end marker, so the line lands where
  // replace_line_after_marker looks for it. The block below the body gets no such line.
  return page.insert(page.find("</ul>"), line);
}

// Entry n is the first message of the thread that message n belongs to, or -1 for none. The other
// members of the map stay at their defaults.
thread_map map_with_firsts(const std::vector<std::int32_t>& firsts) {
  thread_map map;
  map.first = firsts;
  return map;
}

}  // namespace

// Only pages whose thread changed get their line pointed at the new
// thread mailbox; a page now in no thread loses the mailbox link.
TEST_F(link_patcher, SavedLinksFollowTheThreadOfEachOlderPage) {
  // Pages 0 and 1 keep thread 0, pages 2 and 3 move from their own threads to thread 5, and page 4
  // goes from thread 4 to none. Only the second list has an entry for the new message 5.
  const std::vector<std::int32_t> before{0, 0, 2, 3, 4};
  const std::vector<std::int32_t> after{0, 0, 5, 5, -1, 5};
  for (std::int32_t n = 0; n < 5; ++n) write_file(page(n), page_with_saved_links(n, before[n]));
  write_file(page(5), "the new page, not patched\n");
  patch_saved_links(dir.path(), map_with_firsts(before), map_with_firsts(after), 5);
  for (std::int32_t n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    // Building the expected page from the new thread number covers both kinds of page: changed
    // ones must carry the new line, and pages 0 and 1 must equal what was written before.
    EXPECT_EQ(read_file(page(n)), page_with_saved_links(n, after[n]));
  }
  EXPECT_EQ(read_file(page(5)), "the new page, not patched\n");
}
