#include "update/link_patcher.h"

void patch_next_link(const std::string&, std::int32_t) {}
void patch_reply_link(const std::string&, std::int32_t) {}
void patch_thread_link(const std::string&, std::int32_t) {}
