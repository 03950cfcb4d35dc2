#include "indexes/row_groups.h"

#include "page_format/themed_frame.h"

void append_group_start(std::string& out, std::string_view word) {
  out += "<ul class=\"messages by-";
  out += word;
  out += "\">\n";
}

row_groups::row_groups(std::string_view word) : word_(word), themed_(themed()) {}

void row_groups::before_item(std::string& out) {
  if (!themed_ || rows_ < group_rows) return;
  out += "</ul>\n";
  append_group_start(out, word_);
  rows_ = 0;
}
