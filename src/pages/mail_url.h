// The URL of a mail link: a template with the placeholders "$TO", "$ID" and
// "$SUBJECT" filled in, and the substitution it is made with.
#ifndef CORVANE_PAGES_MAIL_URL_H
#define CORVANE_PAGES_MAIL_URL_H

#include <cstddef>
#include <string>
#include <string_view>

// The longest result of replace_all (and so of make_mailto).
constexpr std::size_t max_replaced_text = 999;

// The template of every mail link.
constexpr std::string_view mail_link_template = "mailto:$TO";

// The URL of a mail link: `url_template` with "$TO", "$ID" and "$SUBJECT"
// replaced by `to`, `id` and the reply subject ("Re: " + subject unless it
// begins "Re:" or "re:"), in that order; then blanks as "%20" and double
// quotes as "%22". Example: ("mailto:$TO", "a b@c.org", ...) ->
// "mailto:a%20b@c.org".
std::string make_mailto(std::string_view url_template, std::string_view to, std::string_view id,
                        std::string_view subject);

// `text` with every occurrence of `pattern` replaced by `replacement`, left
// to right, inserted text not searched again; cut at max_replaced_text.
// REQUIRES: pattern is not empty.
std::string replace_all(std::string_view text, std::string_view pattern,
                        std::string_view replacement);

#endif
