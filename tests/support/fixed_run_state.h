// A fresh run's state with a fixed clock, for tests that write pages.
#ifndef CORVANE_TESTS_SUPPORT_FIXED_RUN_STATE_H
#define CORVANE_TESTS_SUPPORT_FIXED_RUN_STATE_H

// Resets settings, store and clock, turns progress off and sets the zone
// to UTC (TZ too) and the run's now to Tue Nov 14 2023 22:13:20 UTC.
void reset_run_state_at_fixed_time();

#endif
