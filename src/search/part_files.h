// The part files of the search index (see search_index.h for what they
// hold): each is one call `cv_part("<name>",[` on its first line, one row
// per line with a comma after every row but the last, and `]);` on the
// last line. Rows of terms are lists of string literals as
// append_script_string writes them, the term first.
#ifndef CORVANE_SEARCH_PART_FILES_H
#define CORVANE_SEARCH_PART_FILES_H

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The folder of the archive that holds the index.
constexpr const char* search_folder = "search";

// The path of the part file `part` (a name without ".js") in the search
// folder of `dir`.
std::string part_path(const std::string& dir, const std::string& part);

// The rows of a part file, without their separating commas; none when the
// file is missing.
std::vector<std::string> read_rows(const std::string& dir, const std::string& part);

// The whole text of the part file `part`; "" when it is missing.
std::string read_part_text(const std::string& dir, const std::string& part);

// True when the part text `text` has a row that is `row` alone.
bool has_row(std::string_view text, std::string_view row);

// The text of the part file `part` holding `rows` in order (an empty list
// makes an empty part).
std::string part_text(const std::string& part, const std::vector<std::string>& rows);

// Publishes the part file `part` with the text part_text gives.
void write_part(const std::string& dir, const std::string& part,
                const std::vector<std::string>& rows);

// The text of a string literal as append_script_string writes it.
// Example: "\"a\\u00e9\"" -> "a\xc3\xa9".
std::string decode_literal(std::string_view literal);

// A row of string literals: the term's literal, then each of `plain` in
// quotes as it stands. REQUIRES: `plain` holds no quote, backslash or line
// end. Example: ("h\xc3\xa9", {"1,2"}) -> "[\"h\\u00e9\",\"1,2\"]".
std::string string_row(std::string_view term, const std::vector<std::string>& plain);

// The fields of a row as string_row writes it, the term decoded, or with
// `all` off the term alone; none when the row is not such a row.
std::vector<std::string> read_string_row(std::string_view row, bool all = true);

// The rows of a part whose rows are string rows, by term: the fields after
// the term. Rows of another shape are left out.
using term_rows = std::map<std::string, std::vector<std::string>>;
term_rows read_term_rows(const std::string& dir, const std::string& part);

// The text of the part `part` holding the rows of `rows`, terms ascending
// bytewise.
std::string term_rows_text(const std::string& part, const term_rows& rows);

// Publishes the part `part` with the text term_rows_text gives.
void write_term_rows(const std::string& dir, const std::string& part, const term_rows& rows);

// True for the name of a file that the index writes into its folder as a
// part ("p-", "t-", "w-" or "m-" names ending in ".js").
bool is_part_file(const std::string& name);

#endif
