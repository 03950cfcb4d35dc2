/*
 * Defines the one shared clock object and its reset by reassignment.
 */
#include "dates/clock_state.h"

run_clock clock_state;

void reset_clock() { clock_state = run_clock{}; }
