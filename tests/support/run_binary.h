// Running the built corvane binary as a child process, for end-to-end tests.
#ifndef CORVANE_TESTS_SUPPORT_RUN_BINARY_H
#define CORVANE_TESTS_SUPPORT_RUN_BINARY_H

#include <map>
#include <string>
#include <vector>

struct run_result {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

struct run_request {
  std::vector<std::string> args;             // without the program name
  std::map<std::string, std::string> env;    // the whole environment of the child
  std::string input;                         // standard input
  std::string cwd;                           // working directory; empty: unchanged
};

// The environment every end-to-end run starts from: a fixed clock and zone,
// a HOME without a configuration file, and nothing else.
std::map<std::string, std::string> quiet_environment(const std::string& home);

// Runs the corvane binary with the request and collects its outputs.
run_result run_corvane(const run_request& request);

#endif
