/*
 * Checks that settings written as text come back equal and that altered or malformed text is
 * refused, first on strings and then through a record in a folder. The text is a header line, one
 * line per setting and an end line with the count and a checksum. The tests share one list of
 * awkward values, and damage is made by editing its text or by summing a bad body afresh.
 */
#include "archive_dir/settings_state.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "archive_dir/file_checksum.h"

#include "support/temp_dir.h"

namespace {

// The third value holds a backslash followed by the letter n. It must come back as those two
// characters, while the real line end in the first value is written the same way but with a single
// backslash.
const std::vector<recorded_setting> tricky{
    {"label", "A list \\ with \"quotes\"\nand a second line"},
    {"about", ""},
    {"archives", "\\n is no newline"},
    {"mime", "1"},
};

}  // namespace

TEST(SettingsState, WritesOneLinePerSettingAndReadsItBack) {
  std::string text = settings_state_text(tricky);
  std::string lines =
      "corvane settings 1\n"
      "label A list \\\\ with \"quotes\"\\nand a second line\n"
      "about \n"
      "archives \\\\n is no newline\n"
      "mime 1\n";
  ASSERT_TRUE(text.starts_with(lines)) << text;
  std::string end = text.substr(lines.size());
  // Only the length is compared, since the sixteen hex digits depend on the text above them.
  EXPECT_EQ(end.size(), std::string("end 4 0123456789abcdef\n").size()) << end;
  EXPECT_TRUE(end.starts_with("end 4 ")) << end;
  EXPECT_EQ(parse_settings_state(text), tricky);
  EXPECT_EQ(parse_settings_state(settings_state_text({})), std::vector<recorded_setting>{});
}

TEST(SettingsState, DamagedOrForeignTextIsNoRecord) {
  std::string text = settings_state_text(tricky);
  std::string flipped = text;
  // Five characters past the start of "mime 1" is its value. The line stays valid, so only the
  // checksum can expose the change.
  flipped[text.find("mime 1") + 5] = '2';
  std::string other_version = text;
  // Index 17 is the digit that closes "corvane settings 1".
  other_version[17] = '2';
  // Lines with a sound checksum whose value or name is still wrong.
  auto summed = [](const std::string& body, int count) {
    char end[64];
    std::snprintf(end, sizeof end, "end %d %016" PRIx64 "\n", count, state_checksum(body));
    return body + end;
  };
  const std::string rejected[] = {
      "",
      "corvane settings 1\n",
      flipped,
      other_version,
      text.substr(0, text.size() - 1),
      text.substr(0, text.find("mime")) + text.substr(text.find("end")),
      summed("corvane settings 1\nlabel a\\tb\n", 1),
      summed("corvane settings 1\nlabel a\\\n", 1),
      summed("corvane settings 1\nMime 1\n", 1),
      summed("corvane settings 1\nmime\n", 1),
      summed("corvane settings 1\n mime 1\n", 1),
      summed("corvane settings 1\nmime 1\n", 2),
  };
  // The same helper with a sound body must be accepted. Without this check, a mistake in the
  // helper could make the summed cases above fail for the wrong reason.
  EXPECT_NE(parse_settings_state(summed("corvane settings 1\nlabel a\\nb\n", 1)), std::nullopt);
  for (const std::string& damaged : rejected) {
    SCOPED_TRACE(damaged);
    EXPECT_EQ(parse_settings_state(damaged), std::nullopt);
  }
}

TEST(SettingsState, LoadTellsAMissingRecordFromADamagedOne) {
  scoped_temp_dir dir;
  std::vector<recorded_setting> values;
  EXPECT_EQ(load_settings_state(dir.path(), values), settings_record::missing);
  publish_settings_state(dir.path(), tricky);
  EXPECT_EQ(load_settings_state(dir.path(), values), settings_record::read);
  EXPECT_EQ(values, tricky);
  // A header without an end line is a file that exists but is cut short, so it must count as
  // damaged and not as missing.
  write_file(dir.file("settings.state"), "corvane settings 1\n");
  EXPECT_EQ(load_settings_state(dir.path(), values), settings_record::damaged);
}
