/*
 * Scans an HTML passage once and judges from the result whether parsing it is affordable.
 * measure_passage hands each character to step for every tokenizer state some possible tag is in,
 * and carries one attribute count per state on to the next character. Tags are counted apart from
 * this, by opens_tag looking ahead from each "<". parser_can_afford then holds the finished
 * measure against the limits in the header. Nothing is kept between calls.
 */
#include "pages/passage_cost.h"

#include <algorithm>
#include <array>

namespace {

// The states of an HTML5 tokenizer inside a tag, from its "<" to its ">".
enum tag_state {
  tag_open,
  end_tag_open,
  tag_name,
  before_attribute_name,
  attribute_name,
  after_attribute_name,
  before_attribute_value,
  double_quoted_value,
  single_quoted_value,
  unquoted_value,
  after_quoted_value,
  self_closing,
  // Must stay last: it sizes the count arrays in measure_passage, which the states before it
  // index.
  tag_state_count
};

// What one character does to a tag being read.
struct step_result {
  // no_tag means the "<" turned out to be plain text. `next` counts only with go_on; the other
  // outcomes drop the tag.
  enum { go_on, tag_ends, no_tag } outcome = go_on;
  tag_state next = tag_open;
  bool attribute_starts = false;
};

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Vertical tab is left out, so std::isspace would not be a substitute.
bool is_tag_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Moves a tag in `state` past the character `c`. An attribute is reported at the first character
// of its name, so one whose name or value is cut off by the passage's end is counted too.
step_result step(tag_state state, char c) {
  step_result result;
  // Some states hand the character on to the next one ("reconsume"); the
  // chain is at most three states long.
  while (true) {
    // Each `continue` looks at the same `c` again in another state. The loop ends because
    // after_attribute_name, where the longest chain leads, returns for every character.
    switch (state) {
      case tag_open:
        if (is_ascii_letter(c)) return {step_result::go_on, tag_name, false};
        if (c == '/') return {step_result::go_on, end_tag_open, false};
        return {step_result::no_tag, tag_open, false};
      case end_tag_open:
        if (is_ascii_letter(c)) return {step_result::go_on, tag_name, false};
        return {step_result::no_tag, tag_open, false};
      case tag_name:
        if (is_tag_space(c)) return {step_result::go_on, before_attribute_name, false};
        if (c == '/') return {step_result::go_on, self_closing, false};
        if (c == '>') return {step_result::tag_ends, tag_open, false};
        return {step_result::go_on, tag_name, false};
      case before_attribute_name:
        if (is_tag_space(c)) return {step_result::go_on, before_attribute_name, false};
        if (c == '/' || c == '>') {
          state = after_attribute_name;
          continue;
        }
        // Even "=" begins a name here: "<a =b>" has one attribute.
        return {step_result::go_on, attribute_name, true};
      case attribute_name:
        if (is_tag_space(c) || c == '/' || c == '>') {
          state = after_attribute_name;
          continue;
        }
        if (c == '=') return {step_result::go_on, before_attribute_value, false};
        return {step_result::go_on, attribute_name, false};
      case after_attribute_name:
        if (is_tag_space(c)) return {step_result::go_on, after_attribute_name, false};
        if (c == '/') return {step_result::go_on, self_closing, false};
        if (c == '=') return {step_result::go_on, before_attribute_value, false};
        if (c == '>') return {step_result::tag_ends, tag_open, false};
        // White space ended the previous name and no "=" came, so this is a new attribute: "<a b
        // c>" has two.
        return {step_result::go_on, attribute_name, true};
      case before_attribute_value:
        if (is_tag_space(c)) return {step_result::go_on, before_attribute_value, false};
        if (c == '"') return {step_result::go_on, double_quoted_value, false};
        if (c == '\'') return {step_result::go_on, single_quoted_value, false};
        if (c == '>') return {step_result::tag_ends, tag_open, false};
        return {step_result::go_on, unquoted_value, false};
      case double_quoted_value:
        if (c == '"') return {step_result::go_on, after_quoted_value, false};
        return {step_result::go_on, double_quoted_value, false};
      case single_quoted_value:
        if (c == '\'') return {step_result::go_on, after_quoted_value, false};
        return {step_result::go_on, single_quoted_value, false};
      case unquoted_value:
        if (is_tag_space(c)) return {step_result::go_on, before_attribute_name, false};
        if (c == '>') return {step_result::tag_ends, tag_open, false};
        // "/" belongs to an unquoted value and does not close the tag.
        return {step_result::go_on, unquoted_value, false};
      case after_quoted_value:
        if (is_tag_space(c)) return {step_result::go_on, before_attribute_name, false};
        if (c == '/') return {step_result::go_on, self_closing, false};
        if (c == '>') return {step_result::tag_ends, tag_open, false};
        // No space is needed after a closing quote: in <a b="1"c> the c starts a second attribute.
        state = before_attribute_name;
        continue;
      case self_closing:
        if (c == '>') return {step_result::tag_ends, tag_open, false};
        // A "/" without ">" after it merely separates, as a space does: "<a/b>" has one attribute.
        state = before_attribute_name;
        continue;
      case tag_state_count:
        break;
    }
    return result;
  }
}

bool opens_tag(std::string_view text, std::size_t at) {
  // REQUIRES: `at` is below text.size(). A "<" at the very end opens nothing.
  if (text[at] != '<' || at + 1 >= text.size()) return false;
  if (is_ascii_letter(text[at + 1])) return true;
  return text[at + 1] == '/' && at + 2 < text.size() && is_ascii_letter(text[at + 2]);
}

}  // namespace

passage_measure measure_passage(std::string_view passage) {
  passage_measure measure;
  measure.bytes = passage.size();
  // Every "<" may begin a tag. Tags read from different starts that reach
  // the same state at the same character go on alike from there, so per
  // state only the highest count so far is kept: one pass, whatever the
  // overlap. -1 marks a state no tag is in.
  constexpr long none = -1;
  // counts[s] is the highest attribute count among the possible tags in state s before the current
  // character; `next` collects the same for after it.
  std::array<long, tag_state_count> counts;
  counts.fill(none);
  for (std::size_t i = 0; i < passage.size(); ++i) {
    char c = passage[i];
    std::array<long, tag_state_count> next;
    next.fill(none);
    for (int state = 0; state < tag_state_count; ++state) {
      if (counts[state] == none) continue;
      step_result result = step(static_cast<tag_state>(state), c);
      if (result.outcome == step_result::no_tag) continue;
      long count = counts[state] + (result.attribute_starts ? 1 : 0);
      // Updated at every step, not just at the tag's end, so a tag the passage breaks off still
      // counts.
      measure.most_attributes = std::max(measure.most_attributes, static_cast<std::size_t>(count));
      if (result.outcome == step_result::go_on)
        next[result.next] = std::max(next[result.next], count);
    }
    // Done after the loop and in `next`, so that the new tag's first step is on the character
    // after its "<". It starts even inside another tag's value: in <a b="<i c d>"> the outer tag
    // has one attribute and the inner one two, so the result is 2.
    if (c == '<') next[tag_open] = std::max(next[tag_open], 0L);
    if (opens_tag(passage, i)) ++measure.tags;
    counts = next;
  }
  return measure;
}

bool parser_can_afford(const passage_measure& measure) {
  if (measure.most_attributes > max_tag_attributes) return false;
  // Without tags there is nothing to multiply, and the division below would be by zero.
  if (measure.tags == 0) return true;
  // Dividing avoids a product that could overflow, and rounding down changes no answer: 3 tags
  // allow 133,333,333 bytes.
  return measure.bytes <= max_passage_work / measure.tags;
}
