/*
 * Parses a page into a Gumbo tree and collects what could run, load or restyle something, judging
 * parsed nodes rather than searching the text. The walk hands each element to a check of its name
 * and then of its attributes, and keeps the text of comments separately. Findings are plain
 * strings, so a failing test can print them as they are.
 */
#include "pages/markup_audit.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "support/html_tree.h"

namespace {

// Names are in lower case because is_in compares exactly and Gumbo's normalized tag names are
// lower case.
constexpr std::string_view dangerous_elements[] = {
    "script", "style", "iframe", "object", "embed",  "applet", "frame", "frameset", "meta",
    "base",   "link",  "form",   "input",  "button", "svg",    "math",  "template", "noscript"};

constexpr std::string_view url_attributes[] = {"href",   "src",        "action",  "formaction",
                                               "data",   "background", "poster",  "xlink:href",
                                               "lowsrc", "dynsrc",     "codebase"};

constexpr std::string_view safe_schemes[] = {"http", "https", "ftp", "mailto", "news"};

bool is_in(std::string_view name, std::span<const std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool is_harmless_url(std::string_view value) {
  std::string cleaned;
  for (char c : value) {
    auto byte = static_cast<unsigned char>(c);
    // Browsers drop tabs and newlines inside a URL and ignore the case of its scheme, so
    // "Java\tScript:x" has to be judged as "javascript:x".
    if (byte > 0x20 && byte != 0x7F) cleaned += static_cast<char>(std::tolower(byte));
  }
  // A colon names a scheme only if it comes before any slash, question mark or hash:
  // "index.html#a:b" stops at the hash and counts as relative.
  std::size_t stop = cleaned.find_first_of(":/?#");
  if (stop == std::string::npos || cleaned[stop] != ':') return true;  // relative
  return is_in(std::string_view(cleaned).substr(0, stop), safe_schemes);
}

// "--rows:N;--keys:N", digits alone.
bool is_group_counts(std::string_view value) {
  // Each round strips one label and its digits: "--rows:12;--keys:3" shrinks to ";--keys:3" and
  // then to nothing. A label without digits fails.
  for (std::string_view part : {std::string_view("--rows:"), std::string_view(";--keys:")}) {
    if (!value.starts_with(part)) return false;
    value.remove_prefix(part.size());
    std::size_t digits = 0;
    while (digits < value.size() && std::isdigit(static_cast<unsigned char>(value[digits])))
      ++digits;
    if (digits == 0) return false;
    value.remove_prefix(digits);
  }
  // Anything left over, such as a further property, makes the value fail.
  return value.empty();
}

// The counts a group of themed index rows names for the stylesheet: the
// archive's own style attribute, on a list of <main>.
bool is_own_group_style(const GumboNode& node, std::string_view value) {
  const GumboElement& element = node.v.element;
  // Null when the list has no class, hence the test below before its value is read.
  const GumboAttribute* list_class = gumbo_get_attribute(&element.attributes, "class");
  return element.tag == GUMBO_TAG_UL && node.parent != nullptr &&
         node.parent->type == GUMBO_NODE_ELEMENT && node.parent->v.element.tag == GUMBO_TAG_MAIN &&
         list_class != nullptr && std::string_view(list_class->value).starts_with("messages by-") &&
         is_group_counts(value);
}

// The node must be an element, since v is a union; audit_markup checks that before calling.
void audit_element(const GumboNode& node, markup_audit& audit) {
  const GumboElement& element = node.v.element;
  // Gumbo has no normalized name for an unknown tag, so its source text is copied out of the page
  // buffer instead.
  std::string name = element.tag == GUMBO_TAG_UNKNOWN
                         ? std::string(element.original_tag.data, element.original_tag.length)
                         : gumbo_normalized_tagname(element.tag);
  if (element.tag_namespace != GUMBO_NAMESPACE_HTML || is_in(name, dangerous_elements))
    audit.findings.push_back("element " + name);
  for (unsigned i = 0; i < element.attributes.length; ++i) {
    const auto& attribute = *static_cast<const GumboAttribute*>(element.attributes.data[i]);
    std::string attribute_name = attribute.name;
    std::string finding = "attribute " + attribute_name + "=\"" + attribute.value + "\" on " + name;
    bool style = attribute_name == "style" && !is_own_group_style(node, attribute.value);
    if (attribute_name.starts_with("on") || style || attribute_name == "srcdoc")
      audit.findings.push_back(finding);
    else if (is_in(attribute_name, url_attributes) && !is_harmless_url(attribute.value))
      audit.findings.push_back(finding);
  }
}

}  // namespace

markup_audit audit_markup(std::string_view page) {
  markup_audit audit;
  walk_parsed_page(page, [&audit](const GumboNode& node) {
    if (is_element(node))
      audit_element(node, audit);
    else if (node.type == GUMBO_NODE_COMMENT)
      audit.comments.push_back(node.v.text.text);
    return true;
  });
  return audit;
}
