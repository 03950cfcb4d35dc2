#include "dates/clock.h"

run_clock clock_state;

void reset_clock() { clock_state = run_clock{}; }
void read_now() {}
void read_zone_name() {}
void read_current_year() {}
std::string current_time_text() { return {}; }
std::int64_t now_date_number() { return 0; }
