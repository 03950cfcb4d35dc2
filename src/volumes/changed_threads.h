// The threads an update run of a volume archive changes: the thread of the
// new message and every thread it takes messages from (a new message can
// become the parent of older ones), as they were and as they are.
#ifndef CORVANE_VOLUMES_CHANGED_THREADS_H
#define CORVANE_VOLUMES_CHANGED_THREADS_H

#include <cstdint>

#include "store/thread_map.h"
#include "volumes/archive_view.h"

struct changed_threads {
  thread_map before;  // those threads without message n
  thread_map after;   // the threads they are now, n's among them
};

// The threads that adding message n changes, from a view of the archive
// without n (`before`) and one with it (`after`). Every other thread is
// the same in both and is in neither map.
changed_threads threads_changed_by(const archive_view& before, const archive_view& after,
                                   std::int32_t n);

#endif
