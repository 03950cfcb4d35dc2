// The header state file: what is written reads back, and anything that is
// not exactly such a file, or a page that changed, gives no fields.
#include "update/header_state.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/settings.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace {

// Each test gets its own directory for the state file. Field values and page identities are
// computed from the page number alone, so a test can rebuild what it wrote instead of keeping a
// copy, and no page files need to exist.
class header_state_test : public testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    reset_store();
  }

  // The values are chosen to be hard to store: quotes in the name, markup characters and a line
  // end in the subject, an empty msgid for page 1, and an inreplyto of the greatest length in
  // which each byte needs escaping.
  static message_fields fields(int k) {
    message_fields f;
    f.fromdate = "Mon Jun 15 08:05:09 1998 UTC";
    f.date = "Mon, 15 Jun 1998 08:05:09 +0000";
    f.name = "Writer \"" + std::to_string(k) + "\"";
    f.email = "w" + std::to_string(k) + "@example.org";
    f.subject = "Re: a < b & c\n";
    f.msgid = k == 1 ? "" : "id" + std::to_string(k);
    f.inreplyto = std::string(max_inreplyto, '&');
    return f;
  }

  // A state of pages 0, 1 and 3, all older than the state file.
  void write_state() {
    header_state_writer writer(dir_.path());
    // Page 2 is skipped, so a lookup can ask for an unlisted number that lies between listed ones.
    for (int n : {0, 1, 3}) writer.add(n, page(n), fields(n));
    writer.add(4, file_identity{}, fields(4));  // no identity: left out
    writer.publish();
  }

  // For page 0 this gives size 100, a time of 1,000,000,000 ns (one second into 1970), inode 7,
  // and mode 0100644. Such a time is far older than a state file written during the test.
  static file_identity page(int n) {
    return {static_cast<std::uint64_t>(100 + n), 1'000'000'000 + n, static_cast<std::uint64_t>(7 + n),
            0100644, 1000, 1000};
  }

  std::string state_path() const { return dir_.file(std::string(header_state_name)); }

  scoped_temp_dir dir_;
};

TEST_F(header_state_test, WrittenPagesReadBackAndChangedPagesDoNot) {
  write_state();
  header_state state = header_state::load(dir_.path());
  // Four pages were added, but page 4 had no identity and does not count.
  ASSERT_EQ(state.size(), 3u);
  for (int n : {0, 1, 3}) {
    SCOPED_TRACE(n);
    std::optional<message_fields> got = state.fields(n, page(n));
    ASSERT_TRUE(got.has_value());
    message_fields expected = fields(n);
    EXPECT_EQ(got->fromdate, expected.fromdate);
    EXPECT_EQ(got->date, expected.date);
    EXPECT_EQ(got->name, expected.name);
    EXPECT_EQ(got->email, expected.email);
    EXPECT_EQ(got->subject, expected.subject);
    EXPECT_EQ(got->msgid, expected.msgid);
    EXPECT_EQ(got->inreplyto, expected.inreplyto);
  }
  // Each "other" row takes the identity stored for page 0 and alters one part, such as inode 8 in
  // place of 7, so a comparison that skipped that part would show up under its label.
  struct {
    const char* label;
    int n;
    file_identity identity;
  } misses[] = {
      {"not listed", 2, page(2)},
      {"left out without identity", 4, page(4)},
      {"other size", 0, {99, page(0).mtime_ns, page(0).inode, page(0).mode, 1000, 1000}},
      {"other time", 0, {100, page(0).mtime_ns + 1, page(0).inode, page(0).mode, 1000, 1000}},
      {"other inode", 0, {100, page(0).mtime_ns, 8, page(0).mode, 1000, 1000}},
      {"other mode", 0, {100, page(0).mtime_ns, page(0).inode, 0100000, 1000, 1000}},
      {"other owner", 0, {100, page(0).mtime_ns, page(0).inode, page(0).mode, 0, 1000}},
      {"unknown identity", 0, file_identity{}},
  };
  for (const auto& miss : misses) {
    SCOPED_TRACE(miss.label);
    EXPECT_FALSE(state.fields(miss.n, miss.identity).has_value());
  }
}

TEST_F(header_state_test, PageAsNewAsTheStateFileIsNotTrusted) {
  header_state_writer writer(dir_.path());
  // The state file was written just now: a page with a time of now or
  // later could have changed in the same clock tick.
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  // 100000 seconds is more than 27 hours ahead, so the page stays newer than the state file
  // however slowly the test runs.
  std::int64_t far_future = (static_cast<std::int64_t>(now.tv_sec) + 100000) * 1'000'000'000;
  file_identity racy = page(0);
  racy.mtime_ns = far_future;
  writer.add(0, racy, fields(0));
  writer.add(1, page(1), fields(1));
  writer.publish();
  header_state state = header_state::load(dir_.path());
  // The identity asked for equals the one added, so only its time can be the reason for the miss.
  EXPECT_FALSE(state.fields(0, racy).has_value());
  // One page that is too new must not cost the older pages in the same file their fields.
  EXPECT_TRUE(state.fields(1, page(1)).has_value());
}

TEST_F(header_state_test, DamagedOrForeignFilesListNoPage) {
  write_state();
  std::string good = read_file(state_path());
  ASSERT_TRUE(good.starts_with(header_state_version_line));
  std::string flipped = good;
  // The text keeps its length and layout, so checking sizes alone would not notice this change.
  flipped[good.find("Writer")] = 'w';
  struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut in the records", good.substr(0, good.size() / 3)},
      {"cut in the checksum", good.substr(0, good.size() - 3)},
      {"without the checksum", good.substr(0, good.size() - 8)},
      {"one byte changed", flipped},
      {"another version", "corvane header state 2\n" + good.substr(header_state_version_line.size())},
      {"the text file of earlier versions",
       "corvane header state 1\n0 100 1000000000 7 33188 1000 1000 28 31 10 14 14 3 0\n"
       "Mon Jun 15 08:05:09 1998 UTCMon, 15 Jun 1998 08:05:09 +0000Writer 0w0@example.orgRe: a "
       "b cid0\nend 1 0000000000000000\n"},
      {"extra bytes", good + "x\n"},
  };
  // Damage anywhere must give an empty state, not the records that could still be read before the
  // damaged place.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    write_file(state_path(), c.text);
    header_state state = header_state::load(dir_.path());
    EXPECT_EQ(state.size(), 0u);
    EXPECT_FALSE(state.fields(0, page(0)).has_value());
  }
  ::unlink(state_path().c_str());
  // A missing state file loads as an empty state too, without an error.
  EXPECT_EQ(header_state::load(dir_.path()).size(), 0u);
}

// The file holds no markup: values are escaped as in the pages.
TEST_F(header_state_test, FileHoldsNoMarkup) {
  write_state();
  std::string text = read_file(state_path());
  // The subject made by fields() holds "a < b & c", so the raw form would appear here if values
  // were written as they are.
  EXPECT_EQ(text.find("a < b"), std::string::npos);
  EXPECT_NE(text.find("a &lt; b &amp; c"), std::string::npos);
}

// A state larger than what the writer holds before writing out, so its
// checksum is taken over several parts.
TEST_F(header_state_test, LargeStateReadsBack) {
  constexpr int pages = 6000;
  header_state_writer writer(dir_.path());
  for (int n = 0; n < pages; ++n) writer.add(n, page(n), fields(n));
  writer.publish();
  // Guards the purpose of the test: 1 << 20 is 1,048,576 bytes, which 6000 pages exceed once each
  // takes 175 bytes. If records became much smaller, this fails instead of letting the test
  // quietly cover a small file.
  ASSERT_GT(read_file(state_path()).size(), std::size_t{1} << 20);
  header_state state = header_state::load(dir_.path());
  ASSERT_EQ(state.size(), std::size_t{pages});
  // Samples both ends and the middle; page 1 is the one with an empty msgid.
  for (int n : {0, 1, 2999, pages - 1}) {
    SCOPED_TRACE(n);
    std::optional<message_fields> got = state.fields(n, page(n));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->name, fields(n).name);
  }
}

}  // namespace
