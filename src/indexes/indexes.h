// The four index pages: by date, by thread, by subject and by author.
#ifndef CORVANE_INDEXES_INDEXES_H
#define CORVANE_INDEXES_INDEXES_H

#include <string>

// Each writes its whole page into `dir` under its file name from settings
// (date_index_file, ...), or ends the run through fatal_error.
void write_date_index(const std::string& dir, const std::string& label,
                      const std::string& archives, const std::string& about);
void write_thread_index(const std::string& dir, const std::string& label,
                        const std::string& archives, const std::string& about);
void write_subject_index(const std::string& dir, const std::string& label,
                         const std::string& archives, const std::string& about);
void write_author_index(const std::string& dir, const std::string& label,
                        const std::string& archives, const std::string& about);

#endif
