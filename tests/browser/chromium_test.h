// The base of the tests that need a browser: finds Debian's chromium in
// SetUp(), and skips the test without it, except where the environment
// variable CI is set: there it fails.
#ifndef CORVANE_TESTS_BROWSER_CHROMIUM_TEST_H
#define CORVANE_TESTS_BROWSER_CHROMIUM_TEST_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "browser/chromium.h"

class chromium_test : public testing::Test {
 protected:
  void SetUp() override {
    chromium_ = find_chromium();
    if (!chromium_.empty()) return;
    const char* ci = std::getenv("CI");
    if (ci == nullptr || *ci == '\0') GTEST_SKIP() << "chromium is not installed";
    FAIL() << "chromium is not installed; with CI set the browser tests must run";
  }

  std::string chromium_;  // the program, once SetUp() found it
};

#endif
