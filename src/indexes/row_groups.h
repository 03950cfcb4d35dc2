// The groups a themed index list is cut into: lists of about group_rows
// rows each, which the stylesheet lets the browser lay out and paint only
// when they come near the screen, so that a page of thousands of rows
// costs a phone no more than its first screens. Each group names how many
// rows and key headers it holds, so that the stylesheet gives a group not
// yet laid out its true height and a link to a row lands on it.
#ifndef CORVANE_INDEXES_ROW_GROUPS_H
#define CORVANE_INDEXES_ROW_GROUPS_H

#include <cstddef>
#include <string>
#include <string_view>

// The rows a group holds before the next item at the top of the list opens
// a new one. A thread or the messages under one key stay in one group.
constexpr std::size_t group_rows = 64;

class row_groups {
 public:
  // The groups of the index whose word is `word` ("date", "thread", ...).
  // Without the theme the list stays one and is written straight on.
  explicit row_groups(std::string_view word);

  // Where the list writes its lines: without the theme `out` itself; with
  // it, the open group, which joins `out` once it is complete.
  std::string& sink(std::string& out) { return themed_ ? text_ : out; }

  // Called before an item at the top of the list: once the open group
  // holds group_rows rows or more, appends it to `out`, whole:
  //   <ul class="messages by-date" style="--rows:64;--keys:0">
  //   ...
  //   </ul>
  // and opens the next.
  void before_item(std::string& out);

  // Counts rows, and key headers, of the open group.
  void count_rows(std::size_t rows = 1) { rows_ += rows; }
  void count_key() { ++keys_; }

  // Appends the last group to `out`, without its "</ul>", which the end of
  // the page writes; with the theme, even an empty list gets its start.
  void finish(std::string& out);

 private:
  void append_group(std::string& out);

  std::string_view word_;
  bool themed_;
  std::string text_;
  std::size_t rows_ = 0;
  std::size_t keys_ = 0;
};

#endif
