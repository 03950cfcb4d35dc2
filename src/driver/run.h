// One run of the program: settle the settings, then run the phases of a
// normal run or an update run in their fixed order.
#ifndef CORVANE_DRIVER_RUN_H
#define CORVANE_DRIVER_RUN_H

// Runs the program on the command-line words and gives the exit status
// (0 after a complete run). The usage text and fatal errors end the process
// themselves (status 1 and 255).
int run_program(int argc, char** argv);

// The phases of a normal run, after the settings are settled.
void run_normal();

// The phases of an update run are in update_run.h.

#endif
