#include "search/search_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "support/fixed_run_state.h"

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// The script stands in the page: nothing in it may end the script element
// early or switch the HTML parser into another state.
TEST(search_page, ScriptCanStandInThePage) {
  reset_run_state_at_fixed_time();
  std::string script = lower(search_script());
  for (const char* breaker : {"<!--", "<script", "</script"})
    EXPECT_EQ(script.find(breaker), std::string::npos) << breaker;
  std::string page = search_page("list");
  std::size_t start = page.find("<script>");
  ASSERT_NE(start, std::string::npos);
  start += std::string("<script>").size();
  EXPECT_EQ(page.substr(start, page.find("</script>") - start), search_script());
  EXPECT_NE(page.find("script-src 'self' 'sha256-"), std::string::npos);
  EXPECT_EQ(page.find("search.js"), std::string::npos);
}
