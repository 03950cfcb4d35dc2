#include "pages/page_renderer.h"

#include <algorithm>
#include <utility>

namespace {

// Pages a worker may render ahead of the one the caller waits for, per
// worker: enough to keep them busy while a page is published, little
// enough to bound the memory the texts take.
constexpr std::size_t window_per_worker = 256;
// A worker that found the window full sleeps until this share of it is
// free again, and is woken once for that rather than for every page taken:
// waking a thread costs more than rendering a short page.
constexpr std::size_t refill_share = 4;
// A caller that finds its page not ready waits until this many pages after
// it are ready too. Less than the window, which holds them all.
constexpr std::int32_t wait_batch = 192;
// A worker that writes the pages it rendered writes them in batches: once
// it holds this many, if no other worker is writing, and at the latest once
// it holds the most. Both well below the window, which holds them all.
constexpr std::size_t batch_least = 32;
constexpr std::size_t batch_most = 96;
// A caller waiting for pages beyond the window, or a worker holding more
// than it, would wait for good.
static_assert(static_cast<std::size_t>(wait_batch) < window_per_worker &&
              batch_least < batch_most && batch_most < window_per_worker);

}  // namespace

page_renderer::page_renderer(std::int32_t first, std::int32_t end, unsigned workers,
                             page_render render, page_write write)
    : end_(end),
      render_(std::move(render)),
      write_(std::move(write)),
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

page_renderer::slot page_renderer::render_one(std::int32_t n) {
  slot done;
  try {
    std::optional<rendered_page> page = render_(n);
    done.skipped = !page;
    if (page) done.page = std::move(*page);
  } catch (...) {
    done.failure = std::current_exception();
  }
  done.ready = true;
  return done;
}

void page_renderer::write_batch(std::vector<done_page>& batch,
                                std::unique_lock<std::mutex>& writing) {
  for (write_step step : {write_step::create, write_step::fill}) {
    for (done_page& rendered : batch) {
      if (rendered.done.skipped || rendered.done.failure) continue;
      try {
        write_(rendered.n, rendered.done.page, step);
      } catch (...) {
        rendered.done.failure = std::current_exception();
      }
    }
    if (writing.owns_lock()) writing.unlock();
  }
}

bool page_renderer::takes_turn(std::unique_lock<std::mutex>& writing, std::size_t held,
                               bool claimed) {
  if (held == 0) return false;
  if (!write_ || !claimed || held >= batch_most) {
    if (write_) writing.lock();
    return true;
  }
  return held >= batch_least && writing.try_lock();
}

void page_renderer::publish(std::vector<done_page>& batch) {
  bool awaited = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (done_page& rendered : batch) {
      std::int32_t n = rendered.n;
      slots_[static_cast<std::size_t>(n) % slots_.size()] = std::move(rendered.done);
      awaited = awaited || (awaited_ >= 0 && (n == awaited_ || n == awaited_ + wait_batch));
    }
  }
  batch.clear();
  // The caller is woken only by the pages it waits for: waking it for
  // every page would cost more than most pages take to render.
  if (awaited) rendered_.notify_all();
}

void page_renderer::work() {
  std::vector<done_page> held;  // rendered, not yet written
  while (true) {
    std::int32_t n = -1;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // A worker holding pages writes them before it sleeps: the caller
      // may be waiting for one of them.
      if (!may_claim() && held.empty()) taken_.wait(lock, [this] { return may_wake(); });
      if (stop_) return;
      if (next_ < end_ && free_slots() > 0) n = next_++;
    }
    if (n >= 0) held.push_back({n, render_one(n)});
    std::unique_lock<std::mutex> writing(writing_, std::defer_lock);
    if (takes_turn(writing, held.size(), n >= 0)) {
      if (write_) write_batch(held, writing);
      publish(held);
    }
    if (n < 0 && held.empty()) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (next_ >= end_) return;
    }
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
