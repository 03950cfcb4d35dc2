// The search terms of one message (see search_index.h for which they are).
#ifndef CORVANE_SEARCH_MESSAGE_TERMS_H
#define CORVANE_SEARCH_MESSAGE_TERMS_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

// Calls `add` for every term of a message, repeats included: its words,
// each word of its subject and sender also as a field term, its id term
// and every_message_term; none for a message removed on request.
void for_each_message_term(const message_entry& message,
                           const std::function<void(std::string_view)>& add);

// The distinct terms of a message, ascending.
std::vector<std::string> message_terms(const message_entry& message);

#endif
