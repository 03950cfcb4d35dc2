// Dates of mail headers (Date, and the date behind a Received header's
// last ";") as date numbers, read as forgivingly as mail writes them.
#ifndef CORVANE_DATES_HEADER_DATE_H
#define CORVANE_DATES_HEADER_DATE_H

#include <string_view>

#include "dates/date_conversion.h"

// The date number, in the run's local wall-clock time, of a header date
// such as "Tue, 4 Mar 2003 03:33:20 +0100 (CET)". The day name is
// optional; day and month stand either way round; a two-digit year is
// 1950-2049, a three-digit one counts from 1900; seconds may be missing,
// the time too (midnight). A zone is a numeric offset or one of UT, UTC,
// GMT, Z and the North American names (EST ... PDT); a date without one,
// or with another name, is taken as local time. Text in parentheses is a
// comment. Gives 0 when no day, month and year can be read or a value is
// out of range (day 1-31, hour 0-23, minute 0-59, second 0-60).
// Example (TZ=UTC): "Thu, 1 Jan 1970 01:00:00 +0100" -> 86400.
date_number header_date_to_seconds(std::string_view text);

// The date text of a Received header: what follows its last ";", or empty
// when it has none. Example: "from a by b; Tue, 4 Mar 2003 03:33:20 +0000"
// -> " Tue, 4 Mar 2003 03:33:20 +0000".
std::string_view received_date_text(std::string_view header);

#endif
