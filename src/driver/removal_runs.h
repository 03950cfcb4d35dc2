// The runs' part in removing messages on request (setting `remove`): the
// update run that removes them, and the record every other run keeps them
// removed by.
#ifndef CORVANE_DRIVER_REMOVAL_RUNS_H
#define CORVANE_DRIVER_REMOVAL_RUNS_H

#include <string>

// True when this run is an update run that removes messages.
bool removes_messages();

// An update run with `remove` set: reads no mail, removes the messages it
// names from the archive in settings.dir under the archive lock, and
// records them. Ends the run, nothing written, when one is not there.
void run_removal(unsigned workers);

// Before a run reads messages: the messages the record of `dir` names are
// marked removed as they enter the store.
void keep_recorded_removals(const std::string& dir);

#endif
