// Adding links to a new message in the older pages of an archive.
#ifndef CORVANE_UPDATE_LINK_PATCHER_H
#define CORVANE_UPDATE_LINK_PATCHER_H

#include <cstdint>
#include <string>

// Gives page m a "Next message" link to message m + 1, in both navigation
// blocks. Nothing happens for m < 0 or a missing page.
void patch_next_link(const std::string& dir, std::int32_t m);

// Gives the page of the message that n answers a "Reply" link to n.
void patch_reply_link(const std::string& dir, std::int32_t n);

// Gives the page of the message before n in its thread a "Next in thread"
// link to n.
void patch_thread_link(const std::string& dir, std::int32_t n);

#endif
