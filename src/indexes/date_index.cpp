/*
 * Writes the date index page: one row for each message in date order, cut into groups by
 * row_groups, between the page's head and tail.
 */
#include "indexes/index_frame.h"
#include "indexes/indexes.h"
#include "indexes/row_groups.h"
#include "settings/settings.h"
#include "store/store.h"

void list_by_date(std::string& out, const flush_hook& flush, const index_source* source) {
  index_source whole;
  if (source == nullptr) source = &(whole = store_source());
  row_groups groups(index_word(index_kind::date));
  // A source passed in must name by_date: unlike by_author in the author index, it has no fallback
  // here.
  for (const sort_node* node : *source->by_date) {
    groups.before_item(out);
    groups.count_rows();
    append_message_line(groups.sink(out), node->number, node->subject, node->name, source->up);
    if (flush) flush(out);
  }
  groups.finish(out);
}

void write_date_index(const std::string& dir, const std::string& label, const std::string& archives,
                      const std::string& about) {
  index_output page(dir, index_kind::date);
  append_index_head(page.text, index_kind::date, label, archives, about);
  list_by_date(page.text, page.flush());
  append_index_tail(page.text, index_kind::date, archives);
  page.publish();
}
