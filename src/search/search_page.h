// The search page "search.html" with its script written in, corvane's own;
// nothing is loaded from another site.
//
// The page carries a Content-Security-Policy that lets only its own script
// (by its SHA-256 digest) and scripts of its own site (the index parts
// and the excerpts script) run, with no eval, fetches only from its own
// site (the result pages, for excerpts) and loads nothing else. The
// script reads the query from the box or from the address
// ("search.html?q=word+other"), cuts it into words as words.h does, finds
// the messages holding every word (the last one of two characters or more
// also as a prefix) in the index parts of search_index.h, and lists them
// newest first, page_size at a time, with a button for more. It walks the
// words' postings newest first and stops when it has one hit more than it
// shows, so it loads a page of postings only when it needs older ones, and
// says "More than N messages match" until it has found them all. Every
// text it shows goes in as text (textContent), never as markup.
#ifndef CORVANE_SEARCH_SEARCH_PAGE_H
#define CORVANE_SEARCH_SEARCH_PAGE_H

#include <string>

// Result rows shown at a time.
constexpr int page_size = 100;

// A prefix stands for at most this many words (the first ones in
// ascending order).
constexpr int max_prefix_terms = 200;

// The text of the script: the files search_terms.js and search.js beside
// this header, back to back, built into the program. Its first lines hold
// the word tables of words.h and the bounds above and of search_index.h as
// numbers, which must equal those of the C++ side (a test compares them).
// It holds no "<!--", "<script" or "</script", so it can stand in the page,
// where the page's policy names it by the SHA-256 digest the build computed
// from the files.
std::string search_script();

// The text of the search page; `label` stands in its title and heading as
// it does in the indexes (unchanged).
std::string search_page(const std::string& label);

// The script that gives result rows their excerpts, in the search folder;
// the page loads it only when the archive is served over HTTP, and it
// fetches the result pages (the policy's connect-src 'self').
constexpr const char* excerpts_file = "excerpts.js";

// Writes the page into `dir` and the excerpts script into its search
// folder when they are missing or differ, and removes the script file
// "search/search.js" that earlier versions wrote.
// REQUIRES: the search folder exists.
void write_search_page(const std::string& dir, const std::string& label);

#endif
