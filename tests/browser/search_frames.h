// A page that runs search queries in frames, and what the frames showed.
#ifndef CORVANE_TESTS_BROWSER_SEARCH_FRAMES_H
#define CORVANE_TESTS_BROWSER_SEARCH_FRAMES_H

#include <string>
#include <vector>

// A page that opens the search page once per query in a frame (a query
// as it stands in the address after "q=", or a whole query string
// starting with "?"), after one
// second of page time presses "More results" in the frames numbered in
// `press_more`, and after two more writes into its <pre id="out"> one
// line per frame: its number, a tab, the status line's markup, " |" and
// the linked pages of its results, a tab and the markup of the result
// list (or, for a frame that left the search page, "at " and the name of
// the page it shows); then "DONE".
std::string search_harness(const std::string& dir, const std::vector<std::string>& queries,
                           const std::vector<int>& press_more = {});

// What each frame of the harness showed, from the dumped DOM: per frame
// the status and links, and the result list's markup.
struct frame_outcome {
  std::string outcome;
  std::string rows;
};

// The frames' outcomes in the DOM of the harness once it wrote them.
std::vector<frame_outcome> read_search_outcomes(const std::string& dom);

#endif
