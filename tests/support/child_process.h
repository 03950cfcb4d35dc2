// Running a program as a child process for the tests: to its end with its
// outputs collected, or in the background to be killed at a chosen moment.
#ifndef CORVANE_TESTS_SUPPORT_CHILD_PROCESS_H
#define CORVANE_TESTS_SUPPORT_CHILD_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct process_request {
  // The program and its arguments. A program name without a slash is looked
  // up in the PATH of `env`. REQUIRES: not empty.
  std::vector<std::string> argv;
  std::map<std::string, std::string> env{};  // the whole environment of the child
  std::string input{};                       // standard input
  std::string cwd{};                         // working directory; empty: unchanged
  // Real time the child may take; zero: no limit. When it is up, the
  // child's process group (the child and everything it started) is killed.
  std::chrono::seconds timeout{0};
  // Largest file the child may write, in bytes; zero: no limit. Writing
  // past it fails with EFBIG instead of ending the child.
  std::size_t file_size_limit = 0;
};

struct run_result {
  int status = -1;         // exit status, or -1 when the child did not exit normally
  bool timed_out = false;  // the child was killed when its time was up
  std::string out;         // standard output
  std::string err;         // standard error; "cannot run <program>" when it could not start
};

// Runs the request's program to its end (or its timeout) and collects its
// outputs. A program that cannot be started gives status 127. Throws when
// no child can be made at all.
run_result run_process(const process_request& request);

// Starts the request's program in the background with standard input,
// output and error on /dev/null (the request's input and timeout are not
// used). Gives the child's process id; throws when it cannot start.
pid_t start_process(const process_request& request);

// Waits `delay`, then sends SIGKILL to the child and reaps it. Gives true
// when the signal ended it, false when it had already exited by itself.
bool kill_after(pid_t child, std::chrono::microseconds delay);

// The file that runs for `name`: `name` itself when it holds a slash,
// else the first executable regular file "<directory>/<name>" for the
// directories of `path` (a PATH value) in order; empty when there is none.
std::string find_program(const std::string& name, const std::string& path);

#endif
