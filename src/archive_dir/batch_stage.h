// Adding a batch of messages to an archive out of sight and publishing
// the result with one rename.
//
// The batch works in a folder beside the archive, ".NAME.corvane-batch-PID",
// that begins as a copy of the archive whose files are hard links to the
// archive's own (so it costs a link per file, not a copy): every file a
// run changes is published under its name as a new file (output_file.h),
// which leaves the archive's file as it was. Files that runs write in
// place are copied instead. Once every message is in, the two folders are
// exchanged in one rename (renameat2 RENAME_EXCHANGE): readers see the
// archive before the batch or after it, never a part, and a run that fails
// or dies leaves the archive as it was. The old folder is then removed.
// Folders left behind by killed runs are removed by the next batch.
#ifndef CORVANE_ARCHIVE_DIR_BATCH_STAGE_H
#define CORVANE_ARCHIVE_DIR_BATCH_STAGE_H

#include <string>
#include <vector>

// Makes the folder of a batch on the archive `dir` (an existing folder,
// locked by the caller) and gives its name; `copied` names the files of
// the archive's top folder that are written in place, which are copied.
// Entries named ".corvane-..." (a killed run's temporary files) are left
// out. Until the batch ends, paths inside the folder are shown as inside
// `dir`, and an error removes the folder. Ends the run with
// "Couldn't make the folder of a batch beside \"DIR\"; the folder above
// the archive must be writable." when it cannot be made.
std::string begin_batch_stage(const std::string& dir, const std::vector<std::string>& copied);

// Puts the batch's folder in the archive's place and removes the old
// one. Ends the run with "Couldn't write \"DIR\"." when the exchange
// fails, the archive left as it was.
void publish_batch_stage();

#endif
