/*
 * Reads pages through the Gumbo parse tree into lists of links, anchors and text, then tests the
 * links of a directory against those lists. The link check works in two passes: every page is
 * parsed into a map first, because a link may lead to a page that the directory walk has not
 * reached yet. The map is ordered by file name, so the report does not depend on the order of the
 * walk.
 */
#include "hostile/parsed_page.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "support/html_tree.h"
#include "support/temp_dir.h"

namespace {

std::string attribute_value(const GumboElement& element, const char* name) {
  const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
  return attribute != nullptr ? attribute->value : "";
}

// Whichever of the four characters comes first decides: "mailto:a" stops at the colon, while
// "a/b:c" stops at the slash and "#x:y" at the hash, so those two count as relative.
bool has_scheme(const std::string& href) {
  std::size_t stop = href.find_first_of(":/?#");
  return stop != std::string::npos && href[stop] == ':';
}

}  // namespace

parsed_page parse_page(std::string_view page) {
  parsed_page result;
  walk_parsed_page(page, [&result](const GumboNode& node) {
    if (is_element(node)) {
      const GumboElement& element = node.v.element;
      // Leaves before the attributes are read, so an href on a script or style element is not
      // collected either.
      if (element.tag == GUMBO_TAG_SCRIPT || element.tag == GUMBO_TAG_STYLE) return false;
      if (gumbo_get_attribute(&element.attributes, "href") != nullptr)
        result.hrefs.push_back(attribute_value(element, "href"));
      if (element.tag == GUMBO_TAG_A && gumbo_get_attribute(&element.attributes, "name") != nullptr)
        result.anchors.push_back(attribute_value(element, "name"));
    } else if (node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_WHITESPACE ||
               node.type == GUMBO_NODE_CDATA) {
      result.text += node.v.text.text;
    }
    return true;
  });
  return result;
}

std::vector<std::string> broken_parsed_links(const std::string& dir) {
  std::map<std::string, parsed_page> pages;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".html")
      pages[entry.path().filename().string()] = parse_page(read_file(entry.path().string()));
  }
  std::vector<std::string> broken;
  for (const auto& [name, page] : pages) {
    for (const std::string& href : page.hrefs) {
      if (has_scheme(href)) continue;
      // The archive never means its own page by an empty link.
      if (href.empty()) {
        broken.push_back(name + ": " + href);
        continue;
      }
      // "a.html#x" splits into the path "a.html" and the anchor "x"; "#x" leaves an empty path and
      // so means the page itself. Without a hash, substr takes the whole href.
      std::size_t hash = href.find('#');
      std::string path = href.substr(0, hash);
      std::string target = path.empty() ? name : path;
      bool holds = false;
      // The map holds only pages directly inside the directory, so a path with a slash cannot be
      // looked up there.
      if (path.find('/') == std::string::npos && pages.count(target) != 0) {
        const std::vector<std::string>& anchors = pages.at(target).anchors;
        holds = hash == std::string::npos ||
                std::find(anchors.begin(), anchors.end(), href.substr(hash + 1)) != anchors.end();
      } else {
        // No anchors are known for these files, so a fragment makes the link broken even when the
        // file exists.
        holds = hash == std::string::npos &&
                std::filesystem::exists(std::filesystem::path(dir) / path);
      }
      if (!holds) broken.push_back(name + ": " + href);
    }
  }
  return broken;
}
