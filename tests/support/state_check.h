// Checking an archive's header state file against its pages.
#ifndef CORVANE_TESTS_SUPPORT_STATE_CHECK_H
#define CORVANE_TESTS_SUPPORT_STATE_CHECK_H

#include <cstddef>
#include <string>
#include <vector>

// What the state file of an archive vouches for.
struct state_check {
  std::size_t trusted = 0;          // pages whose fields an update run takes from it
  std::vector<std::string> faults;  // "<page>: <field> differs" for each page it gets wrong
};

// Compares the fields the state file of `dir` gives for each page 0000.html
// upward (as an update run would check it now) with the fields read from
// the page itself.
state_check check_header_state(const std::string& dir);

#endif
