/*
 * Writes the index by subject: the list function passes each message in sorted order to a
 * grouped_list, and the page writer sets that list between head and tail.
 */
#include "indexes/grouped_list.h"
#include "indexes/index_frame.h"
#include "indexes/indexes.h"
#include "store/store.h"

void list_by_subject(std::string& out, const flush_hook& flush, const index_source* source) {
  index_source whole;
  if (source == nullptr) source = &(whole = store_source());
  grouped_list list(index_word(index_kind::subject));
  // Left unsorted, the order is sorted here, on the thread building it.
  const std::vector<const sort_node*>& order =
      source->by_subject != nullptr ? *source->by_subject : subject_order();
  // The hook may empty `out` after any message, so no step here can rely on earlier text still
  // being there.
  for (const sort_node* node : order) {
    list.append(out, node->subject, node->number, node->name, node->date, source->up);
    if (flush) flush(out);
  }
  list.finish(out);
}

void write_subject_index(const std::string& dir, const std::string& label,
                         const std::string& archives, const std::string& about) {
  index_output page(dir, index_kind::subject);
  append_index_head(page.text, index_kind::subject, label, archives, about);
  list_by_subject(page.text, page.flush());
  append_index_tail(page.text, index_kind::subject, archives);
  page.publish();
}
