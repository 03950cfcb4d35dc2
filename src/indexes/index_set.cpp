#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "indexes/index_build.h"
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

std::unique_ptr<index_build> start_store_indexes(const std::string& dir, const std::string& label,
                                                 const std::string& archives,
                                                 const std::string& about, unsigned workers) {
  // The date order is sorted here, as the date and thread indexes both
  // read it; the threads building the subject and author indexes sort
  // those orders themselves, beside the pages.
  return std::make_unique<index_build>(dir, label, archives, about, workers, store_source(false));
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
  index_build build(dir, label, archives, about, workers, source);
  build.publish();
}

index_build::index_build(const std::string& dir, const std::string& label,
                         const std::string& archives, const std::string& about, unsigned threads,
                         index_source source)
    : label_(label), archives_(archives), about_(about), source_(std::move(source)) {
  static_assert(count == index_count);
  for (std::size_t k = 0; k < count; ++k) pages_[k].emplace(dir, index_parts[k].kind);
  std::size_t used = std::clamp<std::size_t>(threads, 1, count);
  try {
    for (std::size_t t = 0; t < used; ++t) threads_.emplace_back([this] { work(); });
  } catch (...) {
    join();
    throw;
  }
}

index_build::~index_build() { join(); }

void index_build::join() {
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void index_build::work() {
  // The longest to build first, so that the threads finish at about the
  // same time.
  for (std::size_t next; (next = taken_++) < count;) {
    std::size_t k = build_order[next];
    try {
      build_index(pages_[k]->text, index_parts[k], pages_[k]->flush_side_by_side(), label_,
                  archives_, about_, source_);
    } catch (...) {
      failures_[k] = std::current_exception();
    }
  }
}

void index_build::publish() {
  join();
  for (std::size_t k = 0; k < count; ++k) {
    if (failures_[k]) std::rethrow_exception(failures_[k]);
    pages_[k]->publish();
  }
}
