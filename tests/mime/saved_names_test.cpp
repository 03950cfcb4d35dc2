/*
 * Pins down how attachment files are named: the message number padded to four digits, a hyphen,
 * the index, and an extension chosen from the content type. No name supplied by the sender enters
 * into it. Types are compared without regard to case, and the extension falls back to ".bin" for
 * types that are not known to be harmless to serve.
 */
#include "mime/saved_names.h"

#include <gtest/gtest.h>

TEST(SavedNames, NameComesFromNumberIndexAndTypeOnly) {
  struct {
    std::int32_t number;
    // The padding is a minimum width, not a limit: 7 gives "0007", while 12345 keeps its five
    // digits.
    int index;
    const char* type;
    const char* name;
  } cases[] = {
      {0, 1, "text/plain", "0000-1.txt"},
      {7, 2, "image/png", "0007-2.png"},
      {12345, 10, "application/pdf", "12345-10.pdf"},
      {3, 1, "IMAGE/JPEG", "0003-1.jpg"},
      {3, 2, "image/pjpeg", "0003-2.jpg"},
      {3, 3, "image/gif", "0003-3.gif"},
      {3, 4, "image/webp", "0003-4.webp"},
      {3, 5, "text/x-diff", "0003-5.txt"},
      {3, 6, "Text/Enriched", "0003-6.txt"},
      {3, 7, "application/pgp-signature", "0003-7.bin"},
      {3, 8, "application/octet-stream", "0003-8.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(saved_name(c.number, c.index, c.type), c.name);
  }
}

// Types a browser would run, style or render as a page from the archive's
// own origin never get an extension that makes a server say so.
TEST(SavedNames, ActiveTypesAreNeverServedAsWhatTheyAre) {
  const char* types[] = {"text/html",        "TEXT/HTML",       "application/xhtml+xml",
                         "image/svg+xml",    "text/xml",        "application/xml",
                         "text/javascript",  "application/javascript",
                         "text/css",         "text/x-javascript", "text/ecmascript",
                         "message/rfc822",   "",
                         "multipart/mixed",  "text/html; charset=utf-8",
                         "application/x-shockwave-flash"};
  for (const char* type : types) {
    SCOPED_TRACE(type);
    // Being under text/ is not enough for ".txt": text/x-diff gets it, but text/html and text/css
    // do not. An empty type and one with parameters still attached end at ".bin" too.
    EXPECT_EQ(saved_extension(type), ".bin");
  }
}
