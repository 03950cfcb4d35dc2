#include "search/search_page.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <vector>

#include "search/search_index.h"
#include "search/words.h"
#include "support/fixed_run_state.h"

namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// "[1,2],[3,4]": the numbers of each entry as a list of the script.
template <typename Entry, typename Numbers>
std::string script_lists(std::span<const Entry> entries, Numbers numbers) {
  std::string out;
  for (const Entry& entry : entries) {
    out += out.empty() ? "[" : ",[";
    bool first = true;
    for (long long value : numbers(entry)) {
      out += first ? "" : ",";
      first = false;
      out += std::to_string(value);
    }
    out += "]";
  }
  return out;
}

// The CSP source text of `script`: the base64 of its SHA-256 digest.
std::string sha256_base64(const std::string& script) {
  guint8 digest[32];
  gsize length = sizeof digest;
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(script.data()),
                    static_cast<gssize>(script.size()));
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* encoded = g_base64_encode(digest, length);
  std::string text = encoded;
  g_free(encoded);
  return text;
}

}  // namespace

// The script is a file of its own, but splits, folds and finds index parts
// by the numbers of the C++ side: each of its table lines is what those
// numbers give.
TEST(search_page, ScriptHoldsTheTablesAndBoundsOfTheIndexer) {
  std::string script = search_script();
  std::string words = "  var WORD = [" +
                      script_lists(word_ranges(), [](const code_range& r) {
                        return std::vector<long long>{r.first, r.last};
                      }) +
                      "];\n";
  std::string folds = "  var FOLD = [" +
                      script_lists(fold_rules(), [](const fold_rule& r) {
                        return std::vector<long long>{r.first, r.last, r.step, r.shift};
                      }) +
                      "];\n";
  std::string bounds = "  var MAX_WORD = " + std::to_string(max_word_length) +
                       ", BUCKETS = " + std::to_string(term_buckets) +
                       ", CHUNK = " + std::to_string(messages_per_chunk) +
                       ", PAGE = " + std::to_string(page_size) +
                       ", MAX_PREFIX = " + std::to_string(max_prefix_terms) + ";\n";
  for (const std::string& line : {words, folds, bounds})
    EXPECT_NE(script.find(line), std::string::npos) << line;
}

// The digest the build pinned in the page's policy is that of the script
// the page holds: with any other, the browser runs nothing.
TEST(search_page, PolicyNamesTheDigestOfTheScript) {
  reset_run_state_at_fixed_time();
  std::string page = search_page("list");
  std::string source = "'sha256-" + sha256_base64(search_script()) + "'";
  EXPECT_NE(page.find("script-src 'self' " + source + ";"), std::string::npos) << source;
}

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
