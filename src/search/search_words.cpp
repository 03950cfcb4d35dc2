#include "search/search_words.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "search/message_terms.h"
#include "store/store.h"

namespace {

// Fewer messages than this are not worth a thread of their own.
constexpr std::int32_t least_messages_per_run = 2000;

void gather_run(term_table& table, std::int32_t first, std::int32_t end) {
  for (std::int32_t n = first; n < end; ++n) {
    std::int32_t number = n;
    for_each_message_term(*fetch_message(n),
                          [&table, number](std::string_view term) { table.add(term, number); });
  }
}

// The number of messages from 0 up to `last` or the first number without
// a message.
std::int32_t messages_up_to(std::int32_t last) {
  std::int32_t end = 0;
  while (end <= last && fetch_message(end) != nullptr) ++end;
  return end;
}

}  // namespace

search_words gather_search_words(std::int32_t last, unsigned workers) {
  std::int64_t most = messages_up_to(last) / least_messages_per_run;
  return gather_search_words_in_runs(
      last, static_cast<std::int32_t>(std::clamp<std::int64_t>(most, 1, std::max(workers, 1U))));
}

search_words gather_search_words_in_runs(std::int32_t last, std::int32_t runs) {
  std::int32_t end = messages_up_to(last);
  runs = std::clamp(runs, 1, std::max(end, 1));
  search_words words;
  words.runs.resize(static_cast<std::size_t>(runs));
  auto first_of = [end, runs](std::int32_t run) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(end) * run / runs);
  };
  // A failure on a thread (out of memory) is thrown again on the caller's.
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(runs));
  auto gather = [&](std::int32_t run) {
    try {
      gather_run(words.runs[static_cast<std::size_t>(run)], first_of(run), first_of(run + 1));
    } catch (...) {
      failures[static_cast<std::size_t>(run)] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  for (std::int32_t run = 1; run < runs; ++run) threads.emplace_back(gather, run);
  gather(0);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  return words;
}
