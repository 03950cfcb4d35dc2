// Running an arbitrary program (groff, man, cmake, cpack, dpkg-deb, sh) as a
// child process for the installation and packaging tests.
#ifndef CORVANE_TESTS_PACKAGING_COMMAND_H
#define CORVANE_TESTS_PACKAGING_COMMAND_H

#include <map>
#include <string>
#include <vector>

struct command_result {
  int status = -1;  // exit status; -1 when the child did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs argv[0] (looked up in the PATH of `env` when it holds no slash) with
// `env` as its whole environment, standard input from /dev/null and `cwd`
// as working directory (empty: unchanged). Waits for it to end.
// REQUIRES: argv is not empty.
command_result run_command(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& env,
                           const std::string& cwd = "");

// The environment the packaging tests run commands in: the quiet
// environment of the end-to-end tests with HOME at `home`, plus the
// locale and terminal settings that make manual pages render the same
// everywhere.
std::map<std::string, std::string> packaging_environment(const std::string& home);

// The build directory: the directory that holds the corvane binary.
std::string build_directory();

// A file of the source tree, e.g. source_path("doc/corvane.1").
std::string source_path(const std::string& relative);

#endif
