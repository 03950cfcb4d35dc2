#include "settings/settings.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

run_settings settings;

const char* docs_url() { return CORVANE_DOCS_URL; }

void reset_settings() { settings = run_settings{}; }

namespace {
// Taken by the first thread that fails, so the cleanup runs once.
std::atomic<void (*)()> fatal_cleanup{nullptr};
}  // namespace

void set_fatal_cleanup(void (*cleanup)()) { fatal_cleanup.store(cleanup); }

void fatal_error(std::string_view message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %.*s\n", program_name, static_cast<int>(message.size()),
               message.data());
  std::fprintf(stderr, "%s: type \"%s -z\" for options.\n", program_name, program_name);
  // Worker threads may still be reading the process-wide state, which
  // exit() would destroy under them: the process ends without running
  // destructors, once its output is out.
  std::fflush(nullptr);
  if (void (*cleanup)() = fatal_cleanup.exchange(nullptr)) cleanup();
  std::_Exit(255);
}

std::string format_text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}
