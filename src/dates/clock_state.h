// The clock of one run as data: "now", the local zone name and the current
// year, filled once at start-up (see clock.h) and only read afterwards.
#ifndef CORVANE_DATES_CLOCK_STATE_H
#define CORVANE_DATES_CLOCK_STATE_H

#include <cstddef>
#include <ctime>
#include <string>

constexpr std::size_t max_zone_name = 9;

struct run_clock {
  std::time_t now = 0;        // the run's one "now"
  std::string zone_name;      // at most max_zone_name characters; empty until read
  std::string current_year;   // four digits; empty until read
};

extern run_clock clock_state;

// Puts the clock back to its empty start state.
void reset_clock();

#endif
