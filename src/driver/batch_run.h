// An update run with settings.append on: every message of its input added
// in order, the archive left byte for byte as one update run per message
// leaves it, published whole at the end (see archive_dir/batch_stage.h).
//
// The sequence: read and split the whole input (a damaged input ends the
// run before anything is written); lock the archive for the whole batch;
// leave out the copies (skipduplicates) and messages that refuse
// archiving; add each message to a copy of the archive beside it, as the
// update run of that message alone adds it; write the record of the
// archive's messages; put the copy in the archive's place; unlock.
#ifndef CORVANE_DRIVER_BATCH_RUN_H
#define CORVANE_DRIVER_BATCH_RUN_H

// Runs the batch, after the settings are settled, with `workers` threads
// where a phase uses several.
void run_batch(unsigned workers);

#endif
