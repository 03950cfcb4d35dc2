// Comparing a generated archive directory with a checked-in expected tree.
#ifndef CORVANE_TESTS_E2E_ARCHIVE_TREE_H
#define CORVANE_TESTS_E2E_ARCHIVE_TREE_H

#include <string>
#include <utility>
#include <vector>

// A text replacement applied to expected files before they are compared:
// every occurrence of `first` becomes `second`.
using text_substitution = std::pair<std::string, std::string>;

// The names of the regular files directly inside `dir`, sorted bytewise.
// Empty when `dir` does not exist.
std::vector<std::string> file_names(const std::string& dir);

// The pages (".html" files) below `dir`, in its folders too, as paths
// relative to `dir` ("0000.html", "1997-01/index.html"), sorted bytewise.
std::vector<std::string> html_files_below(const std::string& dir);

// Whether `name` is that of an article page: digits and ".html"
// ("0012.html").
bool is_article_page(const std::string& name);

// `text` with every occurrence of each substitution's first text replaced by
// its second, substitutions applied in order.
std::string substitute(std::string text, const std::vector<text_substitution>& substitutions);

// "" when `expected` and `actual` are equal byte for byte. Otherwise a report
// of the first line that differs, counted from 1, with both versions of it
// (control characters shown as \b, \t, \r and \n), e.g.
//   "line 3:\n  expected: <b>x</b>\\n\n  actual:   <b>y</b>\\n\n".
// A text that ends early shows "(end of text)" for its missing line.
std::string first_difference(const std::string& expected, const std::string& actual);

// "" when `actual_dir` holds exactly the files of `expected_dir`, each equal
// byte for byte to the expected file after `substitutions`. The header state
// file is left out on both sides: it records file identities, which differ
// from copy to copy (check_header_state checks it). So is the record of the
// settings, which differs between archives built with other settings to
// the same pages. Otherwise one
// report naming every missing or unexpected file and, for each file that
// differs, its name and first_difference.
std::string compare_trees(const std::string& expected_dir, const std::string& actual_dir,
                          const std::vector<text_substitution>& substitutions);

#endif
