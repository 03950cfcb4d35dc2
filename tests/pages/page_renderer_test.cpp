// Pages rendered ahead by worker threads come back in order, and pages the
// workers write themselves are created by one worker at a time.
#include "pages/page_renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Renders page n as its number; pages divisible by `skip` are skipped.
page_render numbered_pages(int skip) {
  return [skip](std::int32_t n) -> std::optional<rendered_page> {
    if (n % skip == 0) return std::nullopt;
    rendered_page page;
    page.text = std::to_string(n);
    return page;
  };
}

// What the writer saw: the steps of each page, and whether two workers
// ever created files at once.
struct write_log {
  std::mutex mutex;
  std::vector<std::string> steps;  // per page: "c" for create, "f" for fill
  std::atomic<int> creating{0};
  std::atomic<bool> overlapped{false};
};

page_write logged_writer(write_log& log) {
  return [&log](std::int32_t n, rendered_page& page, write_step step) {
    if (step == write_step::create) {
      if (log.creating.fetch_add(1) != 0) log.overlapped = true;
      // Long enough for another worker to come along meanwhile.
      std::this_thread::sleep_for(std::chrono::microseconds(20));
      log.creating.fetch_sub(1);
    }
    std::lock_guard<std::mutex> lock(log.mutex);
    log.steps[static_cast<std::size_t>(n)] += step == write_step::create ? "c" : "f";
    if (step == write_step::fill) {
      page.written.emplace();
      page.written->identity.size = page.text.size();
    }
  };
}

TEST(PageRenderer, PagesComeInOrderWithEveryThreadCount) {
  // Enough pages to go round the window several times with seven workers.
  constexpr std::int32_t first = 3;
  constexpr std::int32_t end = 4000;
  for (unsigned workers : {1u, 2u, 7u}) {
    SCOPED_TRACE(workers);
    page_renderer ahead(first, end, workers, numbered_pages(5));
    for (std::int32_t n = first; n < end; ++n) {
      std::optional<rendered_page> page = ahead.take(n);
      ASSERT_EQ(page.has_value(), n % 5 != 0) << n;
      if (page) {
        EXPECT_EQ(page->text, std::to_string(n));
        EXPECT_FALSE(page->written);
      }
    }
  }
}

TEST(PageRenderer, WorkersCreateOneAtATimeAndFillEachPageOnce) {
  constexpr std::int32_t end = 4000;
  for (unsigned workers : {2u, 3u, 7u}) {
    SCOPED_TRACE(workers);
    write_log log;
    log.steps.resize(end);
    {
      page_renderer ahead(0, end, workers, numbered_pages(7), logged_writer(log));
      for (std::int32_t n = 0; n < end; ++n) {
        std::optional<rendered_page> page = ahead.take(n);
        ASSERT_EQ(page.has_value(), n % 7 != 0) << n;
        if (!page) continue;
        // Ready means written.
        ASSERT_TRUE(page->written) << n;
        EXPECT_EQ(page->written->identity.size, std::to_string(n).size());
      }
    }
    EXPECT_FALSE(log.overlapped);
    for (std::int32_t n = 0; n < end; ++n)
      EXPECT_EQ(log.steps[static_cast<std::size_t>(n)], n % 7 != 0 ? "cf" : "") << n;
  }
}

// A failure of the writer reaches the caller with the page, as a failure
// of the rendering does.
TEST(PageRenderer, WriterFailureIsThrownWhenItsPageIsTaken) {
  page_write failing = [](std::int32_t n, rendered_page&, write_step step) {
    if (n == 40 && step == write_step::fill) throw std::runtime_error("disk");
  };
  page_renderer ahead(1, 100, 2, numbered_pages(1000), failing);
  for (std::int32_t n = 1; n < 40; ++n) ASSERT_TRUE(ahead.take(n)) << n;
  EXPECT_THROW(ahead.take(40), std::runtime_error);
}

}  // namespace
