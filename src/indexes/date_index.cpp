#include "indexes/index_frame.h"
#include "indexes/indexes.h"
#include "settings/settings.h"
#include "store/store.h"

void list_by_date(std::string& out, const flush_hook& flush) {
  for (const sort_node* node : date_order(settings.reverse != 0)) {
    append_message_line(out, node->number, node->subject, node->name);
    if (flush) flush(out);
  }
}

void write_date_index(const std::string& dir, const std::string& label, const std::string& archives,
                      const std::string& about) {
  index_output page(dir, index_kind::date);
  append_index_head(page.text, index_kind::date, label, archives, about);
  list_by_date(page.text, page.flush());
  append_index_tail(page.text, index_kind::date, archives);
  page.publish();
}
