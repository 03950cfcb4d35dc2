/*
 * Points the process's standard output descriptor at a temporary file while a callback runs, then
 * puts the descriptor back and returns what the file holds.
 */
#include "support/output_capture.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

std::string standard_output_of(const std::function<void()>& code) {
  // Text buffered earlier must go to the old output, or it would land in the capture.
  std::fflush(stdout);
  // tmpfile() removes the file's name as soon as it is open.
  std::FILE* capture = std::tmpfile();
  int saved = ::dup(STDOUT_FILENO);
  if (capture == nullptr || saved < 0 || ::dup2(::fileno(capture), STDOUT_FILENO) < 0)
    throw std::runtime_error("cannot capture standard output");
  code();
  // What the callback left in the buffer has to reach the file before the descriptor is switched
  // back.
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::string text;
  std::rewind(capture);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, capture)) > 0;)
    text.append(buffer, got);
  std::fclose(capture);
  return text;
}
