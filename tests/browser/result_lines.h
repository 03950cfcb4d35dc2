// Reading back what a browser script printed for the pages it was given.
#ifndef CORVANE_TESTS_BROWSER_RESULT_LINES_H
#define CORVANE_TESTS_BROWSER_RESULT_LINES_H

#include <cstddef>

#include "support/child_process.h"

// Checks the output of a script that prints a line "RESULT <what> <verdict>"
// per check and "DONE ..." at its end: every verdict is "ok", the script
// got to its end, and it printed `expected` results.
void expect_every_result_ok(const run_result& result, std::size_t expected);

#endif
