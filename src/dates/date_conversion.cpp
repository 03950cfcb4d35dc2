#include "dates/date_conversion.h"

const char* const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const day_names[7] = {"Sun ", "Mon ", "Tue ", "Wed ", "Thu ", "Fri ", "Sat "};
const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool is_leap_year(std::int64_t) { return false; }
date_number date_to_seconds(std::string_view) { return 0; }
std::string seconds_to_date(date_number) { return {}; }
int day_of_week(int, int, std::int64_t) { return 0; }
