#include "pages/html_filter.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "page_format/address_hiding.h"
#include "page_format/escape.h"
#include "pages/bounded_parse.h"
#include "pages/passage_cost.h"
#include "settings/settings.h"

namespace {

// Elements written back with their tags.
constexpr std::string_view kept_elements[] = {
    "a",      "abbr", "acronym", "address", "b",        "big",  "blockquote", "br",   "caption",
    "center", "cite", "code",    "col",     "colgroup", "dd",   "del",        "dfn",  "dir",
    "div",    "dl",   "dt",      "em",      "font",     "h1",   "h2",         "h3",   "h4",
    "h5",     "h6",   "hr",      "i",       "img",      "ins",  "kbd",        "li",   "nobr",
    "ol",     "p",    "pre",     "q",       "s",        "samp", "small",      "span", "strike",
    "strong", "sub",  "sup",     "table",   "tbody",    "td",   "tfoot",      "th",   "thead",
    "tr",     "tt",   "u",       "ul",      "var",      "wbr"};

// Kept elements that have no end tag.
constexpr std::string_view void_elements[] = {"br", "col", "hr", "img", "wbr"};

// Elements dropped together with everything inside them.
constexpr std::string_view dropped_with_content[] = {
    "applet", "embed",  "frame", "frameset", "iframe",   "math",     "meta", "noscript",
    "object", "script", "style", "svg",      "template", "textarea", "title"};

// Attributes written back; href and src only with a URL of a safe scheme.
constexpr std::string_view kept_attributes[] = {
    "align", "alt",     "bgcolor", "border", "cellpadding", "cellspacing",
    "color", "colspan", "face",    "height", "href",        "rowspan",
    "size",  "src",     "title",   "valign", "width"};

constexpr std::string_view safe_url_schemes[] = {"http:", "https:", "ftp:", "mailto:", "news:"};

// Bytes from 0x80 up travel through the parser as these private-use
// characters, so that text in any 8-bit encoding comes back byte for byte.
constexpr std::uint32_t raw_byte_base = 0xE000;

bool contains(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string to_parser_text(std::string_view passage) {
  std::string text;
  text.reserve(passage.size());
  for (char c : passage) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
      text += c;
    else
      append_utf8(text, raw_byte_base + byte);
  }
  return text;
}

// Decodes one character of the parser's (valid) UTF-8 at `i` and moves on.
std::uint32_t next_code(std::string_view text, std::size_t& i) {
  auto byte = static_cast<unsigned char>(text[i++]);
  if (byte < 0x80) return byte;
  int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
  std::uint32_t code = byte & (0x3F >> extra);
  for (; extra > 0 && i < text.size(); --extra)
    code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  return code;
}

// Appends parser text escaped for a page; `in_attribute` also escapes the
// double quote.
void append_escaped(std::string& out, std::string_view text, bool in_attribute) {
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t code = next_code(text, i);
    switch (code) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += in_attribute ? "&quot;" : "\"";
        break;
      default:
        if (code < 0x80)
          out += static_cast<char>(code);
        else if (code >= raw_byte_base + 0x80 && code <= raw_byte_base + 0xFF)
          out += static_cast<char>(code - raw_byte_base);
        else
          out += "&#" + std::to_string(code) + ";";
    }
  }
}

// A URL as a browser reads its scheme: white space and control characters
// dropped, letters in lower case.
std::string cleaned_url(std::string_view value) {
  std::string cleaned;
  for (char c : value) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) continue;
    cleaned += (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte - 'A' + 'a') : c;
  }
  return cleaned;
}

bool is_safe_url(std::string_view value) {
  std::string cleaned = cleaned_url(value);
  return std::ranges::any_of(safe_url_schemes,
                             [&](std::string_view scheme) { return cleaned.starts_with(scheme); });
}

bool is_mail_url(std::string_view value) { return cleaned_url(value).starts_with("mailto:"); }

// Appends passage text as append_escaped does, with its addresses hidden
// when settings.hideaddresses asks for that.
void append_shown(std::string& out, std::string_view text, bool in_attribute) {
  if (settings.hideaddresses != 0 && holds_address(text))
    append_escaped(out, hide_addresses(text), in_attribute);
  else
    append_escaped(out, text, in_attribute);
}

constexpr std::string_view content_id_scheme = "cid:";

// The saved name that a "cid:" URL names, or empty.
std::string_view inline_file_for(std::string_view url, std::span<const inline_file> files) {
  if (url.size() < content_id_scheme.size()) return {};
  for (std::size_t i = 0; i < content_id_scheme.size(); ++i)
    if ((url[i] | 0x20) != content_id_scheme[i]) return {};
  std::string_view id = url.substr(content_id_scheme.size());
  for (const inline_file& file : files)
    if (file.content_id == id) return file.saved_name;
  return {};
}

// The value an attribute is written with; nullopt when it is dropped. With
// addresses hidden, mail links go.
std::optional<std::string_view> kept_value(const GumboAttribute& attribute,
                                           std::span<const inline_file> files) {
  std::string_view name = attribute.name;
  if (!contains(kept_attributes, name)) return std::nullopt;
  if (name != "href" && name != "src") return attribute.value;
  if (is_safe_url(attribute.value)) {
    if (settings.hideaddresses != 0 && is_mail_url(attribute.value)) return std::nullopt;
    return attribute.value;
  }
  std::string_view saved = inline_file_for(attribute.value, files);
  if (saved.empty()) return std::nullopt;
  return saved;
}

// What a themed page shows for an image without a text of its own and in
// a link that shows nothing, so that a screen reader has something to say.
constexpr std::string_view unnamed_image = "(image)";
constexpr std::string_view unnamed_link = "(link)";

enum class element_fate { keep, unwrap, drop };

element_fate fate_of(const GumboElement& element, std::string_view name) {
  if (element.tag_namespace != GUMBO_NAMESPACE_HTML) return element_fate::drop;
  if (contains(dropped_with_content, name)) return element_fate::drop;
  if (contains(kept_elements, name)) return element_fate::keep;
  return element_fate::unwrap;
}

// Writes the start tag; gives whether it kept an attribute `wanted`.
bool append_start_tag(std::string& out, const GumboElement& element, std::string_view name,
                      std::span<const inline_file> files, std::string_view wanted) {
  bool kept_wanted = false;
  out += '<';
  out += name;
  for (unsigned i = 0; i < element.attributes.length; ++i) {
    const auto& attribute = *static_cast<const GumboAttribute*>(element.attributes.data[i]);
    std::optional<std::string_view> value = kept_value(attribute, files);
    if (!value) continue;
    kept_wanted = kept_wanted || attribute.name == wanted;
    out += ' ';
    out += attribute.name;
    out += "=\"";
    append_shown(out, *value, true);
    out += '"';
  }
  // A themed page names every image, which a screen reader then reads out.
  if (name == "img" && !kept_wanted && settings.theme == 1)
    out += " alt=\"" + std::string(unnamed_image) + "\"";
  out += '>';
  return kept_wanted;
}

// True when `html` (markup written by this filter) shows text or an image
// (which always has a text alternative where this is asked).
bool shows_something(std::string_view html) {
  bool in_tag = false;
  for (std::size_t i = 0; i < html.size(); ++i) {
    char c = html[i];
    if (in_tag) {
      in_tag = c != '>';
    } else if (c == '<') {
      if (html.substr(i + 1, 3) == "img") return true;
      in_tag = true;
    } else if (static_cast<unsigned char>(c) > ' ') {
      return true;
    }
  }
  return false;
}

// The parser drops a newline right after "<pre>"; a browser reading the
// written page drops one again, so put one back where the source had it or
// where the content starts with one.
bool source_has_newline_after(const GumboElement& element, std::string_view source) {
  const char* end = element.original_tag.data + element.original_tag.length;
  if (element.original_tag.data == nullptr || end < source.data() ||
      end >= source.data() + source.size())
    return false;
  return *end == '\n';
}

struct open_element {
  const GumboVector* children;
  unsigned next = 0;
  std::string_view name;   // empty when the element's tags are not written
  std::size_t content_at;  // where its content starts in the output
  bool newline_added = false;
  bool names_itself = false;  // a link of a themed page, named by its URL when it shows nothing
};

void close_element(std::string& out, const open_element& element) {
  if (element.name.empty()) return;
  if (element.name == "pre" && !element.newline_added && element.content_at < out.size() &&
      out[element.content_at] == '\n')
    out.insert(element.content_at, 1, '\n');
  if (element.names_itself && !shows_something(std::string_view(out).substr(element.content_at)))
    out += unnamed_link;
  out += "</";
  out += element.name;
  out += '>';
}

// Writes the children of `root` without recursion, as deep as the markup
// nests.
void write_tree(std::string& out, const GumboNode& root, std::string_view source,
                std::span<const inline_file> files) {
  std::vector<open_element> stack;
  stack.push_back({&root.v.element.children, 0, {}, out.size()});
  while (!stack.empty()) {
    open_element& top = stack.back();
    if (top.next == top.children->length) {
      close_element(out, top);
      stack.pop_back();
      continue;
    }
    const auto& node = *static_cast<const GumboNode*>(top.children->data[top.next++]);
    if (node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_WHITESPACE ||
        node.type == GUMBO_NODE_CDATA) {
      append_shown(out, node.v.text.text, false);
      continue;
    }
    if (node.type != GUMBO_NODE_ELEMENT) continue;  // comments, templates
    const GumboElement& element = node.v.element;
    std::string_view name = gumbo_normalized_tagname(element.tag);
    element_fate fate = fate_of(element, name);
    if (fate == element_fate::drop) continue;
    if (fate == element_fate::unwrap) {
      stack.push_back({&element.children, 0, {}, out.size()});
      continue;
    }
    bool kept = append_start_tag(out, element, name, files, name == "img" ? "alt" : "href");
    if (contains(void_elements, name)) continue;
    bool newline = name == "pre" && source_has_newline_after(element, source);
    if (newline) out += '\n';
    bool names_itself = name == "a" && kept && settings.theme == 1;
    stack.push_back({&element.children, 0, name, out.size(), newline, names_itself});
  }
}

// A passage too costly to parse, shown as the text it is: escaped, in a
// preformatted block of its own.
std::string escaped_passage(std::string_view passage) {
  std::string out = "<pre>\n";
  if (settings.hideaddresses != 0 && holds_address(passage))
    append_escaped_html(out, hide_addresses(passage));
  else
    append_escaped_html(out, passage);
  if (!passage.empty() && passage.back() != '\n') out += '\n';
  out += "</pre>\n";
  return out;
}

}  // namespace

std::string filter_html_passage(std::string_view passage, std::span<const inline_file> inline_files) {
  if (!parser_can_afford(measure_passage(passage))) return escaped_passage(passage);
  std::string source = to_parser_text(passage);
  parse_arena arena(parse_budget_per_byte * source.size() + parse_budget_base);
  const GumboNode* root = parse_body_fragment(source, arena);
  if (root == nullptr) return escaped_passage(passage);
  std::string out;
  out.reserve(passage.size());
  write_tree(out, *root, source, inline_files);
  return out;
}

bool drops_with_content(std::string_view name) { return contains(dropped_with_content, name); }
