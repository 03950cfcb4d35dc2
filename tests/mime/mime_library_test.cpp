#include "mime/mime_library.h"

#include <gtest/gtest.h>

#include <string_view>

#include "mime/header_text.h"

// Empty texts (a message without body or header lines) parse to nothing and
// leave standard error alone: the library reports a missing buffer there.
TEST(MimeLibrary, EmptyTextsParseQuietly) {
  testing::internal::CaptureStderr();
  GMimeMessage* message = parse_message(std::string_view());
  ASSERT_NE(message, nullptr);
  g_object_unref(message);
  EXPECT_TRUE(read_header_block(std::string_view()).empty());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
