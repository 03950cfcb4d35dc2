// What an index page lists: every message of the store, or the messages of
// one volume of a volume archive.
#ifndef CORVANE_INDEXES_INDEX_SOURCE_H
#define CORVANE_INDEXES_INDEX_SOURCE_H

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "store/store.h"

// The first message of the thread page message n is on, or -1.
using thread_page_finder = std::function<std::int32_t(std::int32_t n)>;

struct index_source {
  // The messages in the order of each index: by date as the date index
  // lists them (settings.reverse applied), by subject and by author.
  const std::vector<const sort_node*>* by_date = nullptr;
  // Those by subject and author may be nullptr for the store's: the
  // index lists then sort them on first use.
  const std::vector<const sort_node*>* by_subject = nullptr;
  const std::vector<const sort_node*>* by_author = nullptr;
  // The replies of a message in reply-list order, and whether a message
  // answers one.
  std::function<std::span<const reply_link>(std::int32_t)> replies_of;
  std::function<bool(std::int32_t)> is_reply;
  // The fields of a message, or nullptr.
  std::function<const message_fields*(std::int32_t)> fields_of;
  // The date range and the number of messages the page shows.
  std::int64_t oldest_seconds = 0;
  std::int64_t newest_seconds = 0;
  std::int64_t count = 0;
  // What leads from the page's folder to the archive directory: "" for the
  // indexes of the whole archive, "../" for those in a volume's folder.
  std::string up;
  // With thread pages (settings.threadpages): for a message that starts a
  // tree of the thread index, the first message of the thread page it is
  // on, or -1 when it is on none; unset, the index links no thread page.
  thread_page_finder thread_page_first;
};

// The source of the whole store, in the orders it computes; with
// settings.threadpages, a tree start of it is the first message of its
// thread, which has a page when it has a reply. With
// `sort_names` false, the author and subject orders are left to the index
// lists, so that the threads building those two indexes each sort their own.
// REQUIRES: the store is complete and threaded.
index_source store_source(bool sort_names = true);

// A URL as a page in a volume's folder must write it: a relative URL (no
// scheme, not starting with "/" or "#") gets `up` in front.
// Examples with "../": ".." -> "../..", "about.html" -> "../about.html",
// "https://x.org/" and "/lists/" unchanged.
std::string url_from(const std::string& up, const std::string& url);

#endif
