/*
 * Holds themed rows back until their group is complete, because the group's opening tag states its
 * row and key counts; without the theme, the list bypasses this buffer.
 */
#include "indexes/row_groups.h"

#include "page_format/themed_frame.h"

row_groups::row_groups(std::string_view word) : word_(word), themed_(themed()) {}

void row_groups::append_group(std::string& out) {
  out += "<ul class=\"messages by-";
  out += word_;
  out += "\" style=\"--rows:";
  out += std::to_string(rows_);
  out += ";--keys:";
  out += std::to_string(keys_);
  out += "\">\n";
  out += text_;
  text_.clear();
  rows_ = 0;
  keys_ = 0;
}

void row_groups::before_item(std::string& out) {
  if (!themed_ || rows_ < group_rows) return;
  append_group(out);
  out += "</ul>\n";
}

void row_groups::finish(std::string& out) {
  if (themed_) append_group(out);
}
