#include <gtest/gtest.h>

#include "support/run_binary.h"
#include "support/temp_dir.h"

// The binary starts and finishes a run on an empty mailbox from standard input.
TEST(RunSmoke, EmptyInputFromStdinSucceeds) {
  scoped_temp_dir home;
  run_result result = run_corvane({{"-i", "-d", home.file("out")}, quiet_environment(home.path()), "", ""});
  EXPECT_EQ(result.status, 0) << result.err;
}
