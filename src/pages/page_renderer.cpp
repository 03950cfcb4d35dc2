#include "pages/page_renderer.h"

#include <algorithm>
#include <utility>

namespace {

// Pages a worker may render ahead of the one the caller waits for, per
// worker: enough to keep them busy while a page is published, little
// enough to bound the memory the texts take.
constexpr std::size_t window_per_worker = 64;
// A worker that found the window full sleeps until this share of it is
// free again, and is woken once for that rather than for every page taken:
// waking a thread costs more than rendering a short page.
constexpr std::size_t refill_share = 4;
// A caller that finds its page not ready waits until this many pages after
// it are ready too. Less than the window, which holds them all.
constexpr std::int32_t wait_batch = 48;

}  // namespace

page_renderer::page_renderer(std::int32_t first, std::int32_t end, unsigned workers,
                             page_render render)
    : end_(end),
      render_(std::move(render)),
      slots_(window_per_worker * workers),
      next_(first),
      taken_until_(first) {
  for (unsigned k = 0; k < workers; ++k) threads_.emplace_back([this] { work(); });
}

page_renderer::~page_renderer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  taken_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::size_t page_renderer::free_slots() const {
  return slots_.size() - static_cast<std::size_t>(next_ - taken_until_);
}

std::size_t page_renderer::refill() const { return std::max<std::size_t>(1, slots_.size() / refill_share); }

bool page_renderer::may_claim() const { return stop_ || next_ >= end_ || free_slots() > 0; }

bool page_renderer::may_wake() const { return stop_ || next_ >= end_ || free_slots() >= refill(); }

void page_renderer::work() {
  while (true) {
    std::int32_t n;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!may_claim()) taken_.wait(lock, [this] { return may_wake(); });
      if (stop_ || next_ >= end_) return;
      n = next_++;
    }
    slot done;
    try {
      std::optional<rendered_page> page = render_(n);
      done.skipped = !page;
      if (page) done.page = std::move(*page);
    } catch (...) {
      done.failure = std::current_exception();
    }
    done.ready = true;
    bool awaited;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slots_[static_cast<std::size_t>(n) % slots_.size()] = std::move(done);
      awaited = awaited_ >= 0 && (n == awaited_ || n == awaited_ + wait_batch);
    }
    // The caller is woken only by the pages it waits for: waking it for
    // every page would cost more than most pages take to render.
    if (awaited) rendered_.notify_all();
  }
}

std::optional<rendered_page> page_renderer::take(std::int32_t n) {
  slot done;
  bool wake = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    slot& place = slots_[static_cast<std::size_t>(n) % slots_.size()];
    if (!place.ready) {
      // A caller that ran out of pages waits until a few more are ready,
      // so that it is not woken for every page.
      std::int32_t later = n + wait_batch;
      const slot* batch_end =
          later < end_ ? &slots_[static_cast<std::size_t>(later) % slots_.size()] : nullptr;
      awaited_ = n;
      rendered_.wait(lock, [&place, batch_end] {
        return place.ready && (batch_end == nullptr || batch_end->ready);
      });
      awaited_ = -1;
    }
    done = std::move(place);
    place = slot{};
    taken_until_ = n + 1;
    // Free slots grow one at a time, so sleeping workers are woken when
    // the count reaches the refill mark and not again until it has.
    wake = free_slots() == refill();
  }
  if (wake) taken_.notify_all();
  if (done.failure) std::rethrow_exception(done.failure);
  if (done.skipped) return std::nullopt;
  return std::move(done.page);
}
