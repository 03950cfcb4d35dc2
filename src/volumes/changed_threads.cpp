#include "volumes/changed_threads.h"

#include <algorithm>
#include <set>

changed_threads threads_changed_by(const archive_view& before, const archive_view& after,
                                   std::int32_t n) {
  // The starts of the threads touched: n's own now, and before that the
  // threads of the messages that answer n now.
  std::set<std::int32_t> starts;
  if (std::int32_t start = after.thread_start(n); start != -1) starts.insert(start);
  for (const reply_link& reply : after.replies_of(n))
    if (reply.frommsgnum != n)
      if (std::int32_t start = before.thread_start(reply.frommsgnum); start != -1)
        starts.insert(start);
  changed_threads changed;
  for (std::int32_t start : starts) {
    if (start != n && before.thread_start(start) == start)
      append_thread(changed.before, before.thread_members(start));
    if (after.thread_start(start) == start) append_thread(changed.after, after.thread_members(start));
  }
  return changed;
}
