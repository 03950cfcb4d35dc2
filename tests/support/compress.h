// Compressing test data in the four formats corvane reads, with the same
// libraries, so that no compressed fixture is checked in.
#ifndef CORVANE_TESTS_SUPPORT_COMPRESS_H
#define CORVANE_TESTS_SUPPORT_COMPRESS_H

#include <string>

#include "input/compressed_input.h"

// `text` compressed as `kind` (not none): one gzip member, bzip2 or xz
// stream, or zstd frame (with a checksum, as the zstd program writes it).
std::string compressed(const std::string& text, compression kind);

#endif
