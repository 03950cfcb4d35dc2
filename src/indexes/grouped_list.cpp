#include "indexes/grouped_list.h"

#include "archive_dir/page_names.h"
#include "indexes/index_frame.h"
#include "page_format/escape.h"
#include "page_format/themed_frame.h"
#include "store/store.h"

namespace {

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  return true;
}

void append_grouped_line(std::string& out, std::string& remembered, std::string_view key,
                         std::int32_t number, std::string_view text, std::string_view date,
                         std::string_view up) {
  // A themed list names an empty key and link text, so that every group
  // has its header (a list holds only items) and every link a name.
  if (themed()) {
    if (key.empty()) key = themed_placeholder;
    if (text.empty()) text = themed_placeholder;
  }
  if (!same_key(key, remembered)) {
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
