// Running the built corvane binary as a child process, for end-to-end tests.
#ifndef CORVANE_TESTS_SUPPORT_RUN_BINARY_H
#define CORVANE_TESTS_SUPPORT_RUN_BINARY_H

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"

struct run_request {
  std::vector<std::string> args;           // without the program name
  std::map<std::string, std::string> env;  // the whole environment of the child
  std::string input;                       // standard input
  std::string cwd;                         // working directory; empty: unchanged
};

// The environment every end-to-end run starts from: a fixed clock and zone,
// a HOME without a configuration file, and the test run's TSAN_OPTIONS when
// it has any (a sanitized build reads its suppressions from there).
std::map<std::string, std::string> quiet_environment(const std::string& home);

// The request as one for run_process: the corvane binary with its arguments.
process_request corvane_process(const run_request& request);

// Runs the corvane binary with the request and collects its outputs.
run_result run_corvane(const run_request& request);

// Starts the corvane binary in the background as start_process does.
pid_t start_corvane(const run_request& request);

#endif
