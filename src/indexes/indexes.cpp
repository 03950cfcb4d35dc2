/*
 * Defines the four single-index writers with empty bodies: a call ignores its arguments, leaves
 * `dir` untouched and returns at once, with no page or progress line.
 */
#include "indexes/indexes.h"

void write_date_index(const std::string&, const std::string&, const std::string&,
                      const std::string&) {}
void write_thread_index(const std::string&, const std::string&, const std::string&,
                        const std::string&) {}
void write_subject_index(const std::string&, const std::string&, const std::string&,
                         const std::string&) {}
void write_author_index(const std::string&, const std::string&, const std::string&,
                        const std::string&) {}
