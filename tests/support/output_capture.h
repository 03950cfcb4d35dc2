// What code writes to standard output, caught in a file without a name:
// unlike GoogleTest's capture, whose file stays in the temporary folder
// when the process ends inside it, this leaves nothing behind, so death
// tests may end while capturing.
#ifndef CORVANE_TESTS_SUPPORT_OUTPUT_CAPTURE_H
#define CORVANE_TESTS_SUPPORT_OUTPUT_CAPTURE_H

#include <functional>
#include <string>

// Runs `code` with standard output going to an unnamed file; gives what it
// wrote there. Standard output is back in place afterwards.
std::string standard_output_of(const std::function<void()>& code);

#endif
