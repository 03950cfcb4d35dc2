/*
 * Reads a script's output line by line with non-fatal checks, so one failed result does not hide
 * the later ones.
 */
#include "browser/result_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

void expect_every_result_ok(const run_result& result, std::size_t expected) {
  std::istringstream lines(result.out);
  std::string line;
  std::size_t results = 0;
  bool done = false;
  while (std::getline(lines, line)) {
    if (line.starts_with("DONE ")) done = true;
    if (!line.starts_with("RESULT ")) continue;
    ++results;
    EXPECT_TRUE(line.ends_with(" ok")) << line;
  }
  EXPECT_TRUE(done) << result.out.substr(0, 4000) << result.err.substr(0, 4000);
  // Catches checks that printed nothing, which the loop cannot notice.
  EXPECT_EQ(results, expected);
}
