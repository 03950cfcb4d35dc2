#include "indexes/grouped_list.h"
#include "indexes/index_frame.h"
#include "indexes/indexes.h"
#include "store/store.h"

void list_by_subject(std::string& out) {
  std::string remembered;
  for (const sort_node* node : subject_order())
    append_grouped_line(out, remembered, node->subject, node->number, node->name, node->date);
}

void write_subject_index(const std::string& dir, const std::string& label,
                         const std::string& archives, const std::string& about) {
  std::string page;
  append_index_head(page, index_kind::subject, label, archives, about);
  list_by_subject(page);
  append_index_tail(page, index_kind::subject, archives);
  publish_index(dir, index_kind::subject, page);
}
