// The running count of messages read that a run shows with its progress
// line.
#ifndef CORVANE_MAILBOX_PROGRESS_COUNT_H
#define CORVANE_MAILBOX_PROGRESS_COUNT_H

#include <cstdint>

// Prints the running count as a message completed at a separator line
// leaves it: with settings.progress on, every tenth count, the last four
// characters printed rewritten.
void show_count(std::int32_t count);

#endif
