/*
 * Writes the author index page by passing the messages in author order to a grouped_list keyed on
 * the name, so neighbours whose names differ only in letter case share a header.
 */
#include "indexes/grouped_list.h"
#include "indexes/index_frame.h"
#include "indexes/indexes.h"
#include "store/store.h"

void list_by_author(std::string& out, const flush_hook& flush, const index_source* source) {
  index_source whole;
  // Declared outside the if because source may point at it until the last row is written.
  if (source == nullptr) source = &(whole = store_source());
  grouped_list list(index_word(index_kind::author));
  // Left unsorted, the order is sorted here, on the thread building it.
  const std::vector<const sort_node*>& order =
      source->by_author != nullptr ? *source->by_author : author_order();
  for (const sort_node* node : order) {
    list.append(out, node->name, node->number, node->subject, node->date, source->up);
    if (flush) flush(out);
  }
  // With the theme, the last author's list is still open here and only finish closes it.
  list.finish(out);
}

void write_author_index(const std::string& dir, const std::string& label,
                        const std::string& archives, const std::string& about) {
  index_output page(dir, index_kind::author);
  append_index_head(page.text, index_kind::author, label, archives, about);
  list_by_author(page.text, page.flush());
  append_index_tail(page.text, index_kind::author, archives);
  page.publish();
}
