// A deliberately literal, slow model of the message store for differential
// tests: 101 head-inserted chains with four records per message, searches
// that walk one chain three times, recursive unbalanced trees, and
// threading lists that are scanned from their heads. It shares nothing with
// the real store but message_fields and the date conversion.
#ifndef CORVANE_TESTS_STORE_LITERAL_STORE_MODEL_H
#define CORVANE_TESTS_STORE_LITERAL_STORE_MODEL_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace literal_model {

int hash_key(std::string_view text);
std::string date_key(std::string_view text);

struct record {
  std::int32_t number = 0;
  message_fields fields;
  int next = -1;  // index of the following record of the bucket, or -1
};

struct tree_node {
  std::int32_t number = 0;
  std::string name;
  std::string subject;
  std::string date;
  std::int64_t seconds = 0;
  std::unique_ptr<tree_node> left;
  std::unique_ptr<tree_node> right;
};

enum tree_kind { by_subject = 0, by_author = 1, by_date = 2 };

struct link {
  std::int32_t msgnum = -1;
  std::int32_t frommsgnum = -1;
  bool maybereply = false;
};

struct store_model {
  std::vector<record> records;
  int heads[101];
  std::unique_ptr<tree_node> author_tree, subject_tree, date_tree;
  std::int64_t oldest_seconds = 0;
  std::int64_t newest_seconds = 0;
  std::vector<link> reply_list;
  std::vector<std::int32_t> thread_order;  // msgnum of each entry, -1 for separators
  std::vector<std::int32_t> placed_list;

  store_model();

  // The four records, heads of their chains, in the order date key, id,
  // subject, number.
  void insert_message(std::int32_t number, const message_fields& fields);
  // The three tree inserts of the mailbox reader; `reverse` as the setting.
  void insert_sorted_all(std::int32_t number, const message_fields& fields,
                         std::string_view subject_key, bool reverse);
  // Walks the chain of the number's bucket; nullptr when not found.
  const message_fields* fetch_message(std::int32_t number) const;
  std::int32_t find_message(std::string_view reference, bool& maybe) const;

  // The in-order walk of a tree, recursive.
  static std::vector<const tree_node*> walk(const tree_node* root);

  void build_reply_list();
  void build_thread_order();
  void place_replies(std::int32_t m);

  // The readers' queries, by scanning the lists from their heads.
  std::int32_t next_in_thread(std::int32_t n) const;
  std::int32_t before_in_thread(std::int32_t n) const;
  std::vector<link> replies_of(std::int32_t n) const;
  bool is_reply(std::int32_t n) const;
};

}  // namespace literal_model

#endif
