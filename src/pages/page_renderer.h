// Article pages rendered by worker threads ahead of the thread that
// publishes them.
#ifndef CORVANE_PAGES_PAGE_RENDERER_H
#define CORVANE_PAGES_PAGE_RENDERER_H

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "archive_dir/output_file.h"
#include "pages/mime_page_body.h"

// A page ready to publish: its text and the files it links to; or, where
// the worker wrote the files itself, the outcome of writing the page.
struct rendered_page {
  std::string text;
  std::vector<page_file> files;
  new_file file;  // the page's file, created and not yet written
  std::optional<new_file_outcome> written;
};

// What renders page n in a worker, or gives nullopt for a page that is not
// to be written.
using page_render = std::function<std::optional<rendered_page>(std::int32_t n)>;

// The steps of writing a batch of pages: their files are created by one
// worker at a time, then filled side by side.
enum class write_step { create, fill };

// What takes page n, rendered, through a step of writing it, noting a
// failure in it.
using page_write = std::function<void(std::int32_t n, rendered_page& page, write_step step)>;

// Renders the pages `first` to `end` - 1 in worker threads, claimed in
// ascending order and at most a window of pages ahead of the caller, who
// takes them in order.
class page_renderer {
 public:
  // Starts `workers` threads calling `render`, which must be safe to call
  // from several threads at once. With `write`, each worker writes the
  // pages it rendered in batches, and the files of a batch are created by
  // one worker at a time: threads creating files in one folder at once
  // spin on the folder's lock in the kernel, while a batch created by one
  // thread leaves the others free to render. A page is ready once written.
  page_renderer(std::int32_t first, std::int32_t end, unsigned workers, page_render render,
                page_write write = nullptr);
  // Stops the workers (pages not taken are dropped) and waits for them.
  ~page_renderer();
  page_renderer(const page_renderer&) = delete;
  page_renderer& operator=(const page_renderer&) = delete;

  // The text of page `n`, waiting for it; nullopt for a page skipped. A
  // failure of the rendering (out of memory) is thrown here.
  // REQUIRES: called for first, first + 1, ... in turn.
  std::optional<rendered_page> take(std::int32_t n);

 private:
  struct slot {
    bool ready = false;
    bool skipped = false;
    rendered_page page;
    std::exception_ptr failure;
  };

  // A page rendered by a worker and not yet ready.
  struct done_page {
    std::int32_t n;
    slot done;
  };

  void work();
  // Renders page n into a slot, catching what the rendering throws.
  slot render_one(std::int32_t n);
  // Writes the pages of `batch` that rendered: creates their files while
  // `writing` is held, releases it and fills them.
  void write_batch(std::vector<done_page>& batch, std::unique_lock<std::mutex>& writing);
  // Whether a worker holding `held` pages writes them now: when it can
  // claim no more, when it holds many, or when it holds a few and no other
  // worker is writing. Takes the writing lock when it says yes.
  bool takes_turn(std::unique_lock<std::mutex>& writing, std::size_t held, bool claimed);
  // Makes the pages of `batch` ready and wakes the caller if it waits for
  // one of them.
  void publish(std::vector<done_page>& batch);
  // Slots neither claimed by a worker nor waiting to be taken.
  std::size_t free_slots() const;
  // The free slots that wake the workers sleeping on a full window.
  std::size_t refill() const;
  // Whether a worker may claim the next page now.
  bool may_claim() const;
  // Whether a worker asleep on a full window is to go on.
  bool may_wake() const;

  std::int32_t end_;
  page_render render_;
  page_write write_;
  std::mutex writing_;  // held by the worker creating the files of a batch
  std::vector<slot> slots_;  // page n in slots_[n % size]
  std::mutex mutex_;
  std::condition_variable rendered_;  // a slot became ready
  std::condition_variable taken_;     // a slot became free, or stop
  std::int32_t next_;                 // the next page to claim
  std::int32_t taken_until_;          // pages below this were taken
  std::int32_t awaited_ = -1;         // the page the caller waits for, if any
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

#endif
