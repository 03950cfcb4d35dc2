// The date a message is ordered and filed by.
#ifndef CORVANE_STORE_MESSAGE_DATE_H
#define CORVANE_STORE_MESSAGE_DATE_H

#include <cstdint>

#include "store/store.h"

// The date number chosen for the message (fields.dated) when there is one,
// else that of its separator date (0 when that cannot be read).
std::int64_t message_date(const message_fields& fields);

#endif
