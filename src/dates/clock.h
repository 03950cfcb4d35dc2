// The clock of one run: "now", the local zone name and the current year,
// read once at start-up and never refreshed.
//
// "Now" is the current time, or the number of seconds in the environment
// variable SOURCE_DATE_EPOCH when it holds a decimal number, so that a run
// can be repeated byte for byte. The zone name always comes from the local
// zone (TZ).
#ifndef CORVANE_DATES_CLOCK_H
#define CORVANE_DATES_CLOCK_H

#include <cstdint>
#include <string>

#include "dates/clock_state.h"

// Reads the local zone from TZ and fixes clock_state.now from
// SOURCE_DATE_EPOCH or the system clock.
void read_now();

// Fills clock_state.zone_name with the "%Z" text of now, cut to 9 characters.
void read_zone_name();

// Fills clock_state.current_year with the "%Y" text of now.
void read_current_year();

// The stamp of now in local time: "%a %b %d %Y - %H:%M:%S" and a blank and
// the zone name, e.g. "Mon Jun 15 1998 - 08:05:09 GMT".
std::string current_time_text();

// Now in local time as a delivery agent dates a separator line (the form
// of asctime, the day padded with a blank): "%a %b %e %H:%M:%S %Y", e.g.
// "Thu Jan  1 00:00:00 1970".
std::string separator_date_of_now();

// `seconds` since 1970 in local time, in the form of separator_date_of_now.
// Example (TZ=CET-1): 897897909 -> "Mon Jun 15 09:05:09 1998".
std::string separator_date_of(std::int64_t seconds);

// The date number (see date_conversion.h) of now in local wall-clock time.
std::int64_t now_date_number();

#endif
