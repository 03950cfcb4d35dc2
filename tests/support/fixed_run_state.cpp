/*
 * Puts the global settings, store and clock back to their start, then sets the fixed values, so
 * the resets must come first.
 */
#include "support/fixed_run_state.h"

#include <cstdlib>
#include <ctime>

#include "dates/clock.h"
#include "settings/settings.h"
#include "store/store.h"

void reset_run_state_at_fixed_time() {
  reset_settings();
  reset_store();
  reset_clock();
  settings.progress = 0;
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  clock_state.now = 1700000000;  // Tue Nov 14 2023 22:13:20 UTC
  clock_state.zone_name = "UTC";
  clock_state.current_year = "2023";
}
