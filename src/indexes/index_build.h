// The four indexes built side by side by threads of their own, while the
// thread that started them goes on with other work (the article pages).
#ifndef CORVANE_INDEXES_INDEX_BUILD_H
#define CORVANE_INDEXES_INDEX_BUILD_H

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "indexes/index_frame.h"
#include "indexes/index_source.h"

class index_build {
 public:
  // Opens the four index files in `dir` (ending the run through
  // fatal_error when one cannot be opened) and starts `threads` threads
  // (at most four are used) that build them from `source`, each into its
  // own file in blocks as it grows.
  // REQUIRES: the orders `source` names are computed (those it leaves out
  // are sorted by the thread building their index), and the store does not
  // change until publish() returns.
  index_build(const std::string& dir, const std::string& label, const std::string& archives,
              const std::string& about, unsigned threads, index_source source);
  // Waits for the threads; publishes nothing unless publish() was called.
  ~index_build();
  index_build(const index_build&) = delete;
  index_build& operator=(const index_build&) = delete;

  // Waits for the threads and publishes the indexes in the order date,
  // thread, subject, author, as write_indexes does: progress lines, and a
  // failure (thrown, or the run ended for a write that failed) with the
  // indexes before it published.
  void publish();

 private:
  static constexpr std::size_t count = 4;

  // What each thread does: builds the next index not taken, until none is
  // left.
  void work();
  void join();

  std::string label_;
  std::string archives_;
  std::string about_;
  index_source source_;
  std::optional<index_output> pages_[count];
  std::exception_ptr failures_[count];
  std::atomic<std::size_t> taken_{0};
  std::vector<std::thread> threads_;
};

// Starts building the indexes of the whole store in `dir` on `workers`
// threads; publish() then does what write_indexes(dir, label, archives,
// about, workers) does.
// REQUIRES: the store is complete and threaded, and does not change until
// publish() returns.
std::unique_ptr<index_build> start_store_indexes(const std::string& dir, const std::string& label,
                                                 const std::string& archives,
                                                 const std::string& about, unsigned workers);

#endif
