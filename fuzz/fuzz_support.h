// Shared ground of the fuzz targets: a fixed clock and environment, a
// scratch directory of the process, and the checks a stored mailbox must
// pass whatever its input was.
#ifndef CORVANE_FUZZ_FUZZ_SUPPORT_H
#define CORVANE_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/store.h"

// Fixes the environment of every run (TZ=UTC, SOURCE_DATE_EPOCH, no
// progress, no CV_ variable from outside) and reads the clock once.
void fuzz_fix_environment();

// The scratch directory of this process, made on first use and removed
// with everything in it when the process exits.
const std::string& fuzz_scratch_dir();

// Writes the bytes to one file of the scratch directory and gives its path;
// the same path every call.
std::string fuzz_input_file(std::string_view bytes);

// False for bytes that begin with the magic of a compressed file: the input
// layer decompresses those, and damaged data there ends the run on purpose,
// which is no fault of the mailbox reader these targets look at.
bool fuzz_reads_as_mailbox(std::string_view bytes);

// Removes `path` and everything below it; nothing happens when it is missing.
void fuzz_remove_tree(const std::string& path);

// Checks what a normal read stored from `input` (messages 0 up to
// store.last_message_number): no gap, nothing behind the last number, no
// more messages than separator lines at the start of a physical line (plus
// one for a mailbox that does not begin with one), and fuzz_check_message
// for each. Prints the fault and aborts when a check fails.
void fuzz_check_store(std::string_view input);

// Checks one stored message: every field within its bound, every body line
// at most 999 bytes with a newline only at its end. Prints the fault and
// aborts when a check fails.
void fuzz_check_message(const message_entry& entry);

#endif
