// Walking a page the way a browser's HTML5 parser builds it.
#ifndef CORVANE_TESTS_SUPPORT_HTML_TREE_H
#define CORVANE_TESTS_SUPPORT_HTML_TREE_H

#include <gumbo.h>

#include <functional>
#include <string_view>

// Parses `page` as an HTML5 parser does and calls `visit` for every node
// below the document in page order (a node before its children). When
// `visit` gives false for an element, its children are not visited.
void walk_parsed_page(std::string_view page, const std::function<bool(const GumboNode&)>& visit);

// True for an element node, template elements included.
inline bool is_element(const GumboNode& node) {
  return node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE;
}

#endif
