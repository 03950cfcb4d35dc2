// Escaping text for HTML and for URLs.
#ifndef CORVANE_PAGE_FORMAT_ESCAPE_H
#define CORVANE_PAGE_FORMAT_ESCAPE_H

#include <string>
#include <string_view>

// The text with "<", ">" and "&" written as "&lt;", "&gt;" and "&amp;";
// every other character, the double quote included, unchanged.
std::string escape_html(std::string_view text);

// Appends escape_html(text) to `out`.
void append_escaped_html(std::string& out, std::string_view text);

// The size of escape_html(text), without making it.
std::size_t escaped_html_size(std::string_view text);

// Turns "&lt;", "&gt;" and "&amp;" back into "<", ">" and "&"; every other
// character, an "&" that begins none of the three included, is unchanged.
// Example: "a &amp;lt; b &c" -> "a &lt; b &c".
std::string unescape_html(std::string_view text);

// `text` with every byte outside A-Z a-z 0-9 "-._~" and the characters of
// `kept` written as "%XX" (upper-case hex digits).
// Examples: ("a b/c@d", "") -> "a%20b%2Fc%40d", ("a b/c@d", "@") -> "a%20b%2Fc@d".
std::string percent_encoded(std::string_view text, std::string_view kept = {});

// Appends `text` escaped for a double-quoted attribute value: as
// append_escaped_html, and the double quote as "&quot;".
void append_escaped_attribute(std::string& out, std::string_view text);

#endif
