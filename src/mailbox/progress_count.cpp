#include "mailbox/progress_count.h"

#include <cstdint>
#include <cstdio>

#include "settings/settings.h"

namespace {

// The running count is rewritten every this many messages.
constexpr std::int32_t progress_step = 10;
// Standard output is flushed every this many messages.
constexpr std::int32_t progress_flush_step = 1000;

}  // namespace

void show_count(std::int32_t count) {
  if (settings.progress == 0 || count % progress_step != 0) return;
  std::printf("\b\b\b\b%4d", count);
  // Every count is printed, but the terminal is brought up to date less
  // often: a system call per ten messages would cost more than reading them.
  if (count % progress_flush_step == 0) std::fflush(stdout);
}
