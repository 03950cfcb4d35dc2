// What a themed article page says of its message outside the body: its
// description, made of the text the page shows.
#include <gtest/gtest.h>

#include <string>

#include "mime/mime_body.h"
#include "pages/page_fixture.h"
#include "settings/settings.h"

namespace {

class themed_article_test : public page_test {
 protected:
  void SetUp() override {
    page_test::SetUp();
    settings.theme = 1;
  }
  void TearDown() override { reset_settings(); }

  // The description of page 0, a message with the body `lines`.
  std::string description(const std::vector<std::string_view>& lines) {
    add_message(plain_fields("Ann", "Colours"), lines);
    finish();
    write_pages();
    std::string text = page(0);
    std::size_t at = text.find("<meta name=\"description\" content=\"");
    if (at == std::string::npos) return "(none)";
    at += std::string("<meta name=\"description\" content=\"").size();
    return text.substr(at, text.find('"', at) - at);
  }
};

}  // namespace

// The text of style and script elements is no text of the page: the
// description leaves it out, in an HTML passage of plain mail and in an
// HTML part of modern mail, also where the element spans lines.
TEST_F(themed_article_test, DescriptionLeavesOutStylesheetsAndScripts) {
  EXPECT_EQ(description({"\n", "<html>\n", "<STYLE type=\"text/css\">p { color: red }\n",
                         "td { margin: 0 }</style ><p>Kiln <b>fired</b>.</p>\n",
                         "<script>var a = 1 < 2;</script>Done<br/>\n", "</html>\n", "After.\n"}),
            "Ann wrote on (no date): Kiln fired. Done After.");
}

TEST_F(themed_article_test, ModernMailIsReadOnceAndLeavesOutItsStylesheet) {
  settings.mime = 1;
  std::size_t before = mime_bodies_read();
  EXPECT_EQ(description({"Content-Type: text/html\n", "\n",
                         "<html><head><style>body { font: 12px serif }</style>\n",
                         "<title>Newsletter</title></head><body><p>Kiln fired.</p></body></html>\n"}),
            "Ann wrote on (no date): Kiln fired.");
  EXPECT_EQ(mime_bodies_read() - before, 1u);
}
