// The list shape shared by the subject and author indexes: messages grouped
// under a header line by a key, compared without regard to letter case
// (folded_equal).
#ifndef CORVANE_INDEXES_GROUPED_LIST_H
#define CORVANE_INDEXES_GROUPED_LIST_H

#include <cstdint>
#include <string>
#include <string_view>

#include "indexes/row_groups.h"

// What a themed list shows for an empty key or link text.
constexpr std::string_view themed_placeholder = "(none)";

// One walk over the messages of a grouped list, in their order.
class grouped_list {
 public:
  // The list of the index whose word is `word` ("subject", "author").
  explicit grouped_list(std::string_view word);

  // Appends one message:
  //   <li> <b>key</b>          (only when `key` differs from the last key)
  //   <ul>
  //   <li> <a href="0007.html">text</a> <a name="7"><i>date</i></a>
  //   </ul>
  // with key, text and date escaped and `up` before the page's name. The
  // key before the first message is empty, so a first group with the
  // empty key gets no header.
  //
  // With settings.theme 1 an empty key or text is shown as
  // themed_placeholder, so that every group has a header and every link a
  // text, and the messages of a key share one list of themed rows:
  //   <li><b>key</b>
  //   <ul>
  //   <li id="7"><a href="0007.html">text</a> date
  //   <li id="5"><a href="0005.html">text</a> date
  //   </ul>
  // (the "</ul>" written by the next key or by finish()), in groups of
  // rows as row_groups cuts them.
  void append(std::string& out, std::string_view key, std::int32_t number, std::string_view text,
              std::string_view date, std::string_view up = "");

  // Ends the walk: with the theme, closes the list of the last key and
  // appends the last group.
  void finish(std::string& out);

 private:
  bool themed_;
  std::string remembered_;
  row_groups groups_;
};

#endif
