// Splitting a test mailbox into its messages.
#ifndef CORVANE_TESTS_SUPPORT_SPLIT_MAILBOX_H
#define CORVANE_TESTS_SUPPORT_SPLIT_MAILBOX_H

#include <string>
#include <vector>

// The messages of a mailbox whose body lines never begin "From ", each
// with its separator line.
std::vector<std::string> split_messages(const std::string& mailbox);

#endif
