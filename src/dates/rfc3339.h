// Date numbers as internet timestamps, for feeds.
#ifndef CORVANE_DATES_RFC3339_H
#define CORVANE_DATES_RFC3339_H

#include <string>

#include "dates/date_conversion.h"

// The date number (local wall-clock time, see date_conversion.h) as an
// RFC 3339 timestamp with the offset of the local zone at that time, or "Z"
// where the offset is 0. Years are cut to 0000-9999 so the text stays valid.
// Examples with TZ=UTC: 897984309 -> "1998-06-15T08:05:09Z"; with a zone
// five hours west of UTC the same number gives "1998-06-15T08:05:09-05:00".
std::string date_number_to_rfc3339(date_number number);

#endif
