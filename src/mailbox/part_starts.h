// Cutting a mailbox file into parts that can be read side by side.
#ifndef CORVANE_MAILBOX_PART_STARTS_H
#define CORVANE_MAILBOX_PART_STARTS_H

#include <cstdint>
#include <vector>

// Where the parts of the `size` bytes of the file `fd` begin when it is cut
// into at most `parts` parts of about equal size: 0, then for each later
// part the first separator line at or after its share that directly follows
// an empty line ("\n\nFrom "). The mailbox reader starts a message at every
// such line, whatever came before (the empty line ends any header block,
// and no forwarding note stands right before it), so each part holds whole
// messages and the parts read one by one give what the whole file gives.
// Ascending, without repeats; fewer parts where no such line is found.
std::vector<std::uint64_t> part_starts(int fd, std::uint64_t size, unsigned parts);

#endif
