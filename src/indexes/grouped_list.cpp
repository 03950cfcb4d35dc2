#include "indexes/grouped_list.h"

#include "archive_dir/page_names.h"
#include "indexes/index_frame.h"
#include "page_format/escape.h"
#include "page_format/themed_frame.h"
#include "store/ascii_case.h"
#include "store/store.h"

void append_grouped_line(std::string& out, std::string& remembered, std::string_view key,
                         std::int32_t number, std::string_view text, std::string_view date,
                         std::string_view up) {
  // A themed list names an empty key and link text, so that every group
  // has its header (a list holds only items) and every link a name.
  if (themed()) {
    if (key.empty()) key = themed_placeholder;
    if (text.empty()) text = themed_placeholder;
  }
  if (!folded_equal(key, remembered)) {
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
  remembered.assign(key);
}
