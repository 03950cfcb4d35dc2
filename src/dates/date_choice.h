// The date of a message chosen from its sources (see the datefields
// setting): the first source, in the order given, whose date can be read
// and is plausible.
#ifndef CORVANE_DATES_DATE_CHOICE_H
#define CORVANE_DATES_DATE_CHOICE_H

#include <span>
#include <string_view>

#include "dates/date_conversion.h"
#include "settings/setting_values.h"

// The texts a message's date may come from.
struct date_texts {
  std::string_view separator;  // the separator line's date, as the store keeps it
  std::string_view date;       // the Date header's value
  std::string_view received;   // the first Received header, unfolded; empty when none
};

// True for a date from 2 January 1970 on and at most two days after `now`.
bool is_plausible_date(date_number number, date_number now);

// True when `sources` name the separator line alone: its date is then the
// message's date just as it reads, plausible or not.
bool separator_only(std::span<const date_source> sources);

// The date number of the first of `sources` that gives a plausible date,
// or 0 when none does. Example with now 2027-01-03: sources {date,
// separator}, separator "Thu Jan  1 00:00:00 1970 UTC", date "Tue, 4 Mar
// 2003 03:33:20 +0000" -> the date of 4 March 2003 03:33:20.
date_number chosen_date(std::span<const date_source> sources, const date_texts& texts,
                        date_number now);

#endif
