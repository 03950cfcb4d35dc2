#include "indexes/grouped_list.h"
#include "indexes/index_frame.h"
#include "indexes/indexes.h"
#include "store/store.h"

void list_by_author(std::string& out) {
  std::string remembered;
  for (const sort_node* node : author_order())
    append_grouped_line(out, remembered, node->name, node->number, node->subject, node->date);
}

void write_author_index(const std::string& dir, const std::string& label,
                        const std::string& archives, const std::string& about) {
  std::string page;
  append_index_head(page, index_kind::author, label, archives, about);
  list_by_author(page);
  append_index_tail(page, index_kind::author, archives);
  publish_index(dir, index_kind::author, page);
}
