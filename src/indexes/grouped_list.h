// The list shape shared by the subject and author indexes: messages grouped
// under a header line by a key, compared without regard to letter case
// (folded_equal).
#ifndef CORVANE_INDEXES_GROUPED_LIST_H
#define CORVANE_INDEXES_GROUPED_LIST_H

#include <cstdint>
#include <string>
#include <string_view>

// What a themed list shows for an empty key or link text.
constexpr std::string_view themed_placeholder = "(none)";

// Appends one message of a grouped list:
//   <li> <b>key</b>          (only when `key` differs from `remembered`)
//   <ul>
//   <li> <a href="0007.html">text</a> <a name="7"><i>date</i></a>
//   </ul>
// with key, text and date escaped and `up` before the page's name; then `key` becomes `remembered`. A walk
// starts with an empty `remembered`, so a first group with the empty key
// gets no header. With settings.theme 1 an empty key or text is shown as
// themed_placeholder, so that every group has a header and every link a
// text.
void append_grouped_line(std::string& out, std::string& remembered, std::string_view key,
                         std::int32_t number, std::string_view text, std::string_view date,
                         std::string_view up = "");

#endif
