/*
 * Fills an index_source with the store's sort orders, lookups and totals for pages on the whole
 * archive, and adjusts URLs for pages in a volume's folder.
 */
#include "indexes/index_source.h"

#include "settings/settings.h"

index_source store_source(bool sort_names) {
  index_source source;
  source.by_date = &date_order(settings.reverse != 0);
  if (sort_names) {
    source.by_subject = &subject_order();
    source.by_author = &author_order();
  }
  source.replies_of = [](std::int32_t n) { return ::replies_of(n); };
  source.is_reply = [](std::int32_t n) { return ::is_reply(n); };
  source.fields_of = [](std::int32_t n) -> const message_fields* {
    const message_entry* message = fetch_message(n);
    return message != nullptr ? &message->fields : nullptr;
  };
  source.oldest_seconds = store.oldest_seconds;
  source.newest_seconds = store.newest_seconds;
  source.count = store.last_message_number + 1;
  // A message without replies gives -1, so its row gets no thread page link.
  if (settings.threadpages != 0)
    source.thread_page_first = [](std::int32_t n) { return ::replies_of(n).empty() ? -1 : n; };
  return source;
}

std::string url_from(const std::string& up, const std::string& url) {
  if (up.empty() || url.empty() || url[0] == '/' || url[0] == '#') return url;
  // A colon ends a scheme only before the first "/", "?" or "#": "mailto:a" stays unchanged, while
  // "a/b:c" gets `up`.
  std::size_t scheme_end = url.find(':');
  std::size_t path_start = url.find_first_of("/?#");
  if (scheme_end != std::string::npos && (path_start == std::string::npos || scheme_end < path_start))
    return url;
  return up + url;
}
