#include "driver/update_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/recorded_settings.h"
#include "driver/setting_sources.h"

TEST(UpdateFolder, TheFolderAboveAVolume) {
  struct {
    const char* dir;
    const char* above;
  } cases[] = {
      {"list/2017-11", "list"}, {"list/2017-11/", "list"}, {"/srv/list/2017-11", "/srv/list"},
      {"2017-11", "."},         {"2017-11//", "."},        {"/2017-11", "/"},
      {".", "./.."},            {"list/.", "list/./.."},   {"../2017-11", ".."},
  };
  for (const auto& c : cases) EXPECT_EQ(folder_above(c.dir), c.above) << c.dir;
}

// Every recorded setting is one that a source sets, read as a number or a
// text (the record holds both as text).
TEST(RecordedSettings, EachNamesASettingOfTheSources) {
  for (const char* name : recorded_setting_names()) {
    SCOPED_TRACE(name);
    const setting_source* source = find_setting_source(name);
    ASSERT_NE(source, nullptr);
    EXPECT_NE(source->kind, setting_kind::mode);
  }
}
