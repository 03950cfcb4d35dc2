#include "indexes/grouped_list.h"

#include "archive_dir/page_names.h"
#include "indexes/index_frame.h"
#include "page_format/escape.h"
#include "page_format/themed_frame.h"
#include "text/ascii_case.h"
#include "store/store.h"

grouped_list::grouped_list(std::string_view word) : themed_(themed()), groups_(word) {}

void grouped_list::append(std::string& out, std::string_view key, std::int32_t number,
                          std::string_view text, std::string_view date, std::string_view up) {
  if (themed_) {
    // A themed list names an empty key and link text, so that every group
    // has its header (a list holds only items) and every link a name; a
    // key is never empty there, so a remembered one is a list still open.
    if (key.empty()) key = themed_placeholder;
    if (text.empty()) text = themed_placeholder;
    if (!folded_equal(key, remembered_)) {
      if (!remembered_.empty()) groups_.sink(out) += "</ul>\n";
      groups_.before_item(out);
      std::string& lines = groups_.sink(out);
      lines += "<li><b>";
      append_escaped_html(lines, key);
      lines += "</b>\n<ul>\n";
      groups_.count_key();
      remembered_.assign(key);
    }
    append_themed_row(groups_.sink(out), number, text, date, up);
    groups_.count_rows();
    return;
  }
  if (!folded_equal(key, remembered_)) {
    out += "<li> <b>";
    append_escaped_html(out, key);
    out += "</b>\n";
  }
  out += "<ul>\n<li> <a href=\"";
  out += up;
  out += page_name(number);
  out += "\">";
  append_escaped_html(out, text);
  out += "</a> ";
  append_anchor(out, number, date);
  out += "</ul>\n";
  remembered_.assign(key);
}

void grouped_list::finish(std::string& out) {
  if (themed_ && !remembered_.empty()) groups_.sink(out) += "</ul>\n";
  groups_.finish(out);
}
