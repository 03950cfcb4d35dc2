// What an HTML passage would cost the parser, measured before it is parsed.
//
// An HTML5 parser spends more than linear time on some inputs: each
// character of text and each tag may scan the stack of open elements, so a
// passage nested thousands deep costs its size times its depth; each
// attribute of a tag is compared with the ones before it. A passage from a
// stranger must not stall a run, so one that would cost too much is not
// parsed at all (see filter_html_passage).
#ifndef CORVANE_PAGES_PASSAGE_COST_H
#define CORVANE_PAGES_PASSAGE_COST_H

#include <cstddef>
#include <string_view>

// The largest product of a passage's size in bytes and its number of tags
// that is parsed. Nesting is never deeper than about twice the number of
// tags, so this bounds the parser's work by size times depth: a passage of
// 100,000 bytes may hold up to 4,000 tags.
constexpr std::size_t max_passage_work = 400'000'000;

// The most attributes a tag of a parsed passage may have.
constexpr std::size_t max_tag_attributes = 256;

struct passage_measure {
  std::size_t bytes = 0;            // the passage's length
  std::size_t tags = 0;             // "<" or "</" followed by an ASCII letter
  std::size_t most_attributes = 0;  // the most attributes a tag can have
};

// Measures `passage` in one pass. most_attributes is counted for a tag
// beginning at every "<" or "</" and a letter, wherever it stands (inside a
// comment, a script or an attribute value too), as the tokenizer of an
// HTML5 parser counts them, up to the tag's end or the passage's end; so
// whatever the parser takes for a tag, it has at most that many attributes.
// Example: "<b x=1 y='>'>a<i z>" -> {19, 2, 2}.
passage_measure measure_passage(std::string_view passage);

// True when the parser may be given a passage of this measure: its bytes
// times its tags at most max_passage_work, and no tag with more than
// max_tag_attributes attributes.
bool parser_can_afford(const passage_measure& measure);

#endif
