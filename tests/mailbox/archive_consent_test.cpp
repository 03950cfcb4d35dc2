/*
 * Checks refuses_archiving() against a table of single header lines; a failing row shows its line.
 */
#include "mailbox/archive_consent.h"

#include <gtest/gtest.h>

namespace {

struct consent_case {
  const char* line;
  bool refuses;
};

// Both names must start the line and match whole. X-No-Archive needs "yes" as its entire trimmed
// value, while Restrict is a list in which one whole word between commas or tabs is enough.
TEST(refuses_archiving, NamesAndValuesInAnyCase) {
  const consent_case cases[] = {
      {"X-No-Archive: yes\n", true},
      {"x-no-archive:YES", true},
      {"X-NO-ARCHIVE: \t Yes \t\r\n", true},
      {"X-No-Archive: no\n", false},
      {"X-No-Archive: yes please\n", false},
      {"X-No-Archive:\n", false},
      {"X-No-Archive-Reason: yes\n", false},
      {"Subject: X-No-Archive: yes\n", false},
      {" X-No-Archive: yes\n", false},
      {"Restrict: no-external-archive\n", true},
      {"restrict: NO-EXTERNAL-ARCHIVE, no-forward\n", true},
      {"Restrict: no-forward,no-external-archive\n", true},
      {"Restrict: foo\tno-external-archive\n", true},
      {"Restrict: no-forward\n", false},
      {"Restrict: no-external-archives\n", false},
      {"From: yes@example.org\n", false},
  };
  for (const consent_case& c : cases) EXPECT_EQ(refuses_archiving(c.line), c.refuses) << c.line;
}

}  // namespace
