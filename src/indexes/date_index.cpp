#include "indexes/index_frame.h"
#include "indexes/indexes.h"
#include "store/store.h"

void list_by_date(std::string& out) {
  for (const sort_node* node : date_order())
    append_message_line(out, node->number, node->subject, node->name);
}

void write_date_index(const std::string& dir, const std::string& label,
                      const std::string& archives, const std::string& about) {
  std::string page;
  append_index_head(page, index_kind::date, label, archives, about);
  list_by_date(page);
  append_index_tail(page, index_kind::date, archives);
  publish_index(dir, index_kind::date, page);
}
