// The calendar periods that cut an archive into volumes, and the names of
// the volumes they give.
//
// A message's volume is the period that holds the date number the date
// index orders it by (the separator-line date as written). A message whose
// date cannot be read (date number 0) is in the volume "undated", which
// sorts after every other.
#ifndef CORVANE_DATES_VOLUME_PERIOD_H
#define CORVANE_DATES_VOLUME_PERIOD_H

#include <optional>
#include <string>
#include <string_view>

#include "dates/date_conversion.h"

enum class volume_period { none, year, quarter, month, week, day };

// The name of the volume that holds undated messages.
constexpr std::string_view undated_volume = "undated";

// The period a setting names: "0" (none), "year", "quarter", "month",
// "week" or "day"; nullopt for any other text.
std::optional<volume_period> parse_volume_period(std::string_view text);

// The setting text of a period, the inverse of parse_volume_period.
std::string_view volume_period_text(volume_period period);

// The name of the volume of date number `number`: "1997", "1997-Q2",
// "1997-04", "1997-W15" (ISO 8601 week and week year), "1997-04-06";
// "undated" for the number 0. Years have at least four digits; a year
// before year 1 is written with a minus sign ("-0044").
// REQUIRES: period is not none.
std::string volume_name(volume_period period, date_number number);

// The heading a volume list shows for a volume name: "1997", "Q2 1997",
// "April 1997", "Week 15, 1997", "6 April 1997", "Undated".
std::string volume_title(volume_period period, std::string_view name);

#endif
