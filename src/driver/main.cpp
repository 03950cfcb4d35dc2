#include <cstdio>
#include <cstdlib>

#include "driver/run.h"

int main(int argc, char** argv) {
  int status = run_program(argc, argv);
  // Every file is published and closed by now. Freeing the message store
  // of a large run, entry by entry, would take seconds and give nothing
  // back that the end of the process does not: flush and leave.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}
