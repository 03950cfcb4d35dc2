// The mail-delivery recipes of the README, run as a mail system runs them:
// messages piped one by one (and two at once) into update runs through the
// procmail recipe and the .forward command, then the nightly rebuild. The
// checks live in deliver_test.sh, which prints what failed.
#include <gtest/gtest.h>

#include <string>

#include "packaging/packaging_environment.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

TEST(Delivery, RecipesOfTheReadmeBuildAConsistentArchive) {
  scoped_temp_dir home;
  run_result result = run_process({
      {"/bin/sh", source_path("tests/packaging/deliver_test.sh"), CORVANE_BINARY, CORVANE_SOURCE_DIR},
      packaging_environment(home.path())});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.err, "");
}

// The README's hourly spool: procmail's recipe spools the mail, its script
// moves the spool aside and appends it, skipping a message spooled twice;
// the archive equals one update run per message.
TEST(Delivery, HourlySpoolOfTheReadmeEqualsOneDeliveryPerMessage) {
  scoped_temp_dir home;
  run_result result = run_process({
      {"/bin/sh", source_path("tests/packaging/spool_test.sh"), CORVANE_BINARY, CORVANE_SOURCE_DIR},
      packaging_environment(home.path())});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.err, "");
}
