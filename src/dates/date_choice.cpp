/*
 * Picks a message's date by converting its sources one at a time, in the caller's order, and
 * stopping at the first plausible result.
 */
#include "dates/date_choice.h"

#include <algorithm>

#include "dates/header_date.h"

namespace {

constexpr date_number seconds_per_day = 86400;
// 2 January 1970 00:00:00 (1 January is 86400).
constexpr date_number earliest_plausible = 2 * seconds_per_day;
constexpr date_number latest_ahead = 2 * seconds_per_day;

date_number source_date(date_source source, const date_texts& texts) {
  switch (source) {
    case date_source::separator:
      return date_to_seconds(texts.separator);
    case date_source::date:
      return header_date_to_seconds(texts.date);
    case date_source::received:
      return header_date_to_seconds(received_date_text(texts.received));
  }
  return 0;
}

}  // namespace

bool is_plausible_date(date_number number, date_number now) {
  // Both ends are included. A 0 from a text without a readable date lies below the lower bound of
  // 172800, so chosen_date passes on to the next source.
  return number >= earliest_plausible && number <= now + latest_ahead;
}

bool separator_only(std::span<const date_source> sources) {
  // An empty list also gives true, as all_of does for no elements.
  return std::all_of(sources.begin(), sources.end(),
                     [](date_source s) { return s == date_source::separator; });
}

date_number chosen_date(std::span<const date_source> sources, const date_texts& texts,
                        date_number now) {
  for (date_source source : sources) {
    date_number number = source_date(source, texts);
    if (is_plausible_date(number, now)) return number;
  }
  // No plausible date can be 0, so callers can tell this result apart.
  return 0;
}
