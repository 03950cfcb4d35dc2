/*
 * Parses a page with Gumbo and walks the tree with its own stack, so deep nesting uses no call
 * depth.
 */
#include "support/html_tree.h"

#include <vector>

void walk_parsed_page(std::string_view page, const std::function<bool(const GumboNode&)>& visit) {
  GumboOutput* parsed = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
  std::vector<const GumboNode*> pending = {parsed->document};
  while (!pending.empty()) {
    const GumboNode* node = pending.back();
    pending.pop_back();
    const GumboVector* children = nullptr;
    // The document node is not passed to visit; text nodes are, but they have no children to push.
    if (node->type == GUMBO_NODE_DOCUMENT)
      children = &node->v.document.children;
    else if (visit(*node) && is_element(*node))
      children = &node->v.element.children;
    if (children == nullptr) continue;
    // Pushed last to first so that they come off the stack in page order.
    for (unsigned i = children->length; i-- > 0;)
      pending.push_back(static_cast<const GumboNode*>(children->data[i]));
  }
  // Frees every node, so visit must not keep references past the walk.
  gumbo_destroy_output(&kGumboDefaultOptions, parsed);
}
