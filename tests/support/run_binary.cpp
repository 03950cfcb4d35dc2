/*
 * Turns a run_request into a process_request for the corvane binary and hands it to run_process or
 * start_process. Both ways of running share this conversion, so they differ in nothing but the
 * call that launches the child.
 */
#include "support/run_binary.h"

#include <cstdlib>

std::map<std::string, std::string> quiet_environment(const std::string& home) {
  std::map<std::string, std::string> env{{"HOME", home}, {"TZ", "UTC"}, {"SOURCE_DATE_EPOCH", "1700000000"},
                                         {"PATH", "/usr/bin:/bin"}};
  // The thread sanitizer's suppressions must reach the runs it checks.
  if (const char* options = std::getenv("TSAN_OPTIONS")) env["TSAN_OPTIONS"] = options;
  return env;
}

process_request corvane_process(const run_request& request) {
  process_request process;
  // argv[0] has to be the program itself; the request's own arguments follow from argv[1].
  process.argv.push_back(CORVANE_BINARY);
  process.argv.insert(process.argv.end(), request.args.begin(), request.args.end());
  process.env = request.env;
  process.input = request.input;
  process.cwd = request.cwd;
  return process;
}

run_result run_corvane(const run_request& request) { return run_process(corvane_process(request)); }

pid_t start_corvane(const run_request& request) { return start_process(corvane_process(request)); }
