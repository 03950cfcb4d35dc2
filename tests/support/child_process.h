// Starting the built corvane binary in the background and stopping it hard,
// for tests of what a killed run leaves behind.
#ifndef CORVANE_TESTS_SUPPORT_CHILD_PROCESS_H
#define CORVANE_TESTS_SUPPORT_CHILD_PROCESS_H

#include <sys/types.h>

#include <chrono>

#include "support/run_binary.h"

// Starts the binary with the request's arguments, environment and working
// directory; standard input, output and error are /dev/null (the request's
// input is not used). Gives the child's process id; throws when it cannot
// start.
pid_t start_corvane(const run_request& request);

// Waits `delay`, then sends SIGKILL to the child and reaps it. Gives true
// when the signal ended it, false when it had already exited by itself.
bool kill_corvane_after(pid_t child, std::chrono::microseconds delay);

#endif
