/*
 * Picks a message's date number, converting the separator date only when none was chosen.
 */
#include "store/message_date.h"

#include "dates/date_conversion.h"

std::int64_t message_date(const message_fields& fields) {
  return fields.dated != 0 ? fields.dated : date_to_seconds(fields.fromdate);
}
