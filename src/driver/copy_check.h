// The duplicate check (settings.skipduplicates) as the runs set it up: it
// goes on when skipduplicates is on, or when the archive keeps a record of
// its messages already, which every run that adds messages then keeps up
// to date.
#ifndef CORVANE_DRIVER_COPY_CHECK_H
#define CORVANE_DRIVER_COPY_CHECK_H

#include <string>

// Whether the archive in `dir` keeps a record of its messages.
bool keeps_message_record(const std::string& dir);

// Begins the check of a normal run writing into `dir`, when it is wanted:
// copies inside the mailbox are left out.
void begin_normal_copy_check(const std::string& dir);

// After a normal run's pages: the record of its messages in `dir` (the
// folder the run wrote into), when the check went on.
void finish_normal_copy_check(const std::string& dir);

// Begins the check of an update run on the archive in `dir`, when it is
// wanted and no check goes on already (a batch's); the record is written,
// with the messages the run added, before the run lets go of the
// archive's lock.
void begin_update_copy_check(const std::string& dir);

#endif
