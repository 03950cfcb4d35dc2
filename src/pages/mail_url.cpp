#include "pages/mail_url.h"

#include <algorithm>

namespace {

// replace_all on `text` itself; a text without `pattern` is not copied.
void replace_all_in(std::string& text, std::string_view pattern, std::string_view replacement) {
  if (text.find(pattern) != std::string::npos)
    text = replace_all(text, pattern, replacement);
  else if (text.size() > max_replaced_text)
    text.resize(max_replaced_text);
}

}  // namespace

std::string make_mailto(std::string_view url_template, std::string_view to, std::string_view id,
                        std::string_view subject) {
  // The usual case: the built-in template and an address that holds
  // nothing the steps below replace. The steps would only cut the URL.
  bool plain = std::none_of(to.begin(), to.end(),
                            [](char c) { return c == '$' || c == ' ' || c == '"'; });
  if (plain && url_template == mail_link_template) {
    static_assert(mail_link_template == "mailto:$TO");
    std::string url = "mailto:";
    url += to;
    if (url.size() > max_replaced_text) url.resize(max_replaced_text);
    return url;
  }
  std::string url = replace_all(url_template, "$TO", to);
  replace_all_in(url, "$ID", id);
  if (url.find("$SUBJECT") != std::string::npos) {
    std::string reply_subject;
    if (!subject.starts_with("Re:") && !subject.starts_with("re:")) reply_subject = "Re: ";
    reply_subject += subject;
    url = replace_all(url, "$SUBJECT", reply_subject);
  }
  replace_all_in(url, " ", "%20");
  // The URL stands in a double-quoted attribute; a quote must not end it.
  replace_all_in(url, "\"", "%22");
  return url;
}

std::string replace_all(std::string_view text, std::string_view pattern,
                        std::string_view replacement) {
  std::string result;
  std::size_t from = 0;
  for (std::size_t found = text.find(pattern); found != std::string_view::npos;
       found = text.find(pattern, from)) {
    result += text.substr(from, found - from);
    result += replacement;
    from = found + pattern.size();
  }
  result += text.substr(from);
  if (result.size() > max_replaced_text) result.resize(max_replaced_text);
  return result;
}
