// A mailbox of one busy month of a help list, for the browser tests of
// long indexes: threads of a few to a few dozen replies, answered out of
// order, many authors writing often, subjects that repeat.
#ifndef CORVANE_TESTS_BROWSER_BUSY_MONTH_H
#define CORVANE_TESTS_BROWSER_BUSY_MONTH_H

#include <string>

// `count` messages dated from 1 June 2005 on, a quarter of them starting a
// thread; the same count always gives the same bytes.
std::string busy_month_mailbox(int count);

#endif
