#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "indexes/index_frame.h"
#include "indexes/indexes.h"
#include "settings/settings.h"
#include "store/store.h"

namespace {

constexpr std::size_t index_count = 4;

struct index_part {
  index_kind kind;
  void (*list)(std::string&, const flush_hook&, const index_source*);
};

// In the order the indexes are written.
constexpr index_part index_parts[index_count] = {{index_kind::date, list_by_date},
                                                 {index_kind::thread, list_thread_starts},
                                                 {index_kind::subject, list_by_subject},
                                                 {index_kind::author, list_by_author}};

// The indexes (places in index_parts) in the order they are built side by
// side: those by subject and author hold a line and a group line per
// message, the thread index walks the reply lists, the date index is the
// quickest.
constexpr std::size_t build_order[index_count] = {2, 3, 1, 0};

void build_index(std::string& out, const index_part& part, const flush_hook& flush,
                 const std::string& label, const std::string& archives, const std::string& about,
                 const index_source& source) {
  append_index_head(out, part.kind, label, archives, about, &source);
  part.list(out, flush, &source);
  append_index_tail(out, part.kind, archives, &source);
}

// The store computes each sort order on its first use: done here, before
// any worker reads them, the workers only read the store.
void prepare_orders() {
  date_order(settings.reverse != 0);
  subject_order();
  author_order();
}

}  // namespace

void write_indexes(const std::string& dir, const std::string& label, const std::string& archives,
                   const std::string& about, unsigned workers) {
  if (workers > 1) prepare_orders();
  write_indexes(dir, label, archives, about, workers, store_source());
}

void write_indexes(const std::string& dir, const std::string& label, const std::string& archives,
                   const std::string& about, unsigned workers, const index_source& source) {
  if (workers <= 1) {
    for (const index_part& part : index_parts) {
      index_output page(dir, part.kind);
      build_index(page.text, part, page.flush(), label, archives, about, source);
      page.publish();
    }
    return;
  }
  std::size_t threads = std::min<std::size_t>(workers, index_count);
  // Each index goes into its own file as it is built, in blocks, and the
  // files are published in order once all are built.
  std::optional<index_output> pages[index_count];
  for (std::size_t k = 0; k < index_count; ++k) pages[k].emplace(dir, index_parts[k].kind);
  std::exception_ptr failures[index_count];
  // Each worker takes the next index not taken, the longest to build
  // first, so that the workers finish at about the same time; the calling
  // thread is one of them.
  std::atomic<std::size_t> taken{0};
  auto work = [&] {
    for (std::size_t next; (next = taken++) < index_count;) {
      std::size_t k = build_order[next];
      try {
        build_index(pages[k]->text, index_parts[k], pages[k]->flush_side_by_side(), label,
                    archives, about, source);
      } catch (...) {
        failures[k] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> helpers;
  for (std::size_t worker = 1; worker < threads; ++worker) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  for (std::size_t k = 0; k < index_count; ++k) {
    if (failures[k]) std::rethrow_exception(failures[k]);
    pages[k]->publish();
  }
}
