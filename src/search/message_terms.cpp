/*
 * Turns one message into the terms it can be searched by. for_each_message_term passes them to a
 * callback as they turn up, the prefixed ones as views of one buffer that the next such term
 * overwrites, so a callback that keeps a term has to copy it.
 */
#include "search/message_terms.h"

#include <algorithm>

#include "pages/shown_text.h"
#include "search/part_names.h"
#include "search/words.h"
#include "settings/settings.h"
#include "store/removed_messages.h"

void for_each_message_term(const message_entry& message,
                           const std::function<void(std::string_view)>& add) {
  // A message removed on request is found by nothing.
  if (is_removed(message.fields)) return;
  std::string term;
  // Passes each word on twice: a subject word "hello" gives both "hello" and "s:hello".
  auto field = [&add, &term](std::string_view prefix) {
    return [&add, &term, prefix](const std::string& word) {
      add(word);
      term.assign(prefix);
      term += word;
      add(term);
    };
  };
  add(every_message_term);
  if (!message.fields.msgid.empty()) {
    term.assign(id_field);
    term += message.fields.msgid;
    add(term);
  }
  for_each_word(message.fields.subject, field(subject_field));
  for_each_word(message.fields.name, field(from_field));
  for_each_word(message.fields.email, field(from_field));
  auto word = [&add](const std::string& text) { add(text); };
  for_each_shown_line(message, settings.showheaders != 0,
                      [&word](std::string_view text, bool quoted) {
                        // Quoted lines add no terms, so a reply is not found by words it merely
                        // quotes.
                        if (!quoted) for_each_word(text, word);
                      });
}

std::vector<std::string> message_terms(const message_entry& message) {
  std::vector<std::string> terms;
  for_each_message_term(message, [&terms](std::string_view term) { terms.emplace_back(term); });
  // std::unique drops only neighbouring repeats, so the sort has to come first.
  std::sort(terms.begin(), terms.end());
  terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
  return terms;
}
