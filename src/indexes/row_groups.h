// The groups a themed index list is cut into: lists of about group_rows
// rows each, which the stylesheet lets the browser lay out and paint only
// when they come near the screen, so that a page of thousands of rows
// costs a phone no more than its first screens.
#ifndef CORVANE_INDEXES_ROW_GROUPS_H
#define CORVANE_INDEXES_ROW_GROUPS_H

#include <cstddef>
#include <string>
#include <string_view>

// The rows a group holds before the next item at the top of the list opens
// a new one. A thread or the messages under one key stay in one group.
constexpr std::size_t group_rows = 64;

// "<ul class=\"messages by-date\">\n" and so on: the start of a themed list
// or of one of its groups; `word` is the index's ("date", "thread", ...).
void append_group_start(std::string& out, std::string_view word);

class row_groups {
 public:
  // The groups of the index whose word is `word`. Without the theme they
  // write nothing: the list stays one.
  explicit row_groups(std::string_view word);

  // Called before an item at the top of the list: once the group holds
  // group_rows rows or more, closes it and opens the next.
  void before_item(std::string& out);

  // Counts rows of the open group.
  void count_rows(std::size_t rows = 1) { rows_ += rows; }

 private:
  std::string_view word_;
  bool themed_;
  std::size_t rows_ = 0;
};

#endif
