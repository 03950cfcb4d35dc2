// The links of a new message's page and the older pages that link to it
// come out the same through either lookup of the whole archive: the store
// (as store_navigation and stored_pages_linking_to give them) and the view
// over volume tables, for random and adversarial messages cut into volumes
// at random.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dates/clock.h"
#include "pages/article_writer.h"
#include "settings/settings.h"
#include "store/store.h"
#include "support/random_messages.h"
#include "support/random_volumes.h"
#include "update/link_patcher.h"
#include "update/new_page.h"
#include "volumes/archive_lookup.h"
#include "volumes/archive_view.h"

namespace {

std::string dump(const std::optional<navigation_link>& link) {
  if (!link) return "-";
  return std::to_string(link->number) + (link->maybe ? "?" : "") + "[" + std::string(link->name) +
         "|" + std::string(link->subject) + "]";
}

// Every link of a navigation block, in the order the page lists them.
std::string dump(const navigation_links& links) {
  std::string out = "next " + dump(links.next) + " previous " + dump(links.previous) +
                    " answered " + dump(links.answered) + " thread " + dump(links.next_in_thread) +
                    " replies";
  for (const navigation_link& reply : links.replies) out += " " + dump(reply);
  return out;
}

std::string dump(const pages_linking_to& pages) {
  return std::to_string(pages.previous) + " " + std::to_string(pages.answered) + " " +
         std::to_string(pages.before_in_thread);
}


class new_page_lookup : public volume_scenario_test {};

TEST_P(new_page_lookup, both_lookups_give_the_stores_links) {
  const volume_scenario& s = GetParam();
  message_maker maker(s.seed, s.pool);
  random_volumes archive(maker.make(s.messages), s.seed, s.volumes);
  archive_view view = archive.view();
  store_lookup stored;
  for (std::int32_t n = 0; n < s.messages; ++n) {
    SCOPED_TRACE("message " + std::to_string(n));
    const message_fields& f = fetch_message(n)->fields;
    std::string expected = dump(store_navigation(n, f));
    EXPECT_EQ(dump(new_page_links(stored, n, f)), expected);
    EXPECT_EQ(dump(new_page_links(view, n, f)), expected);
    std::string pages = dump(stored_pages_linking_to(n));
    EXPECT_EQ(dump(linking_pages(stored, n, f)), pages);
    EXPECT_EQ(dump(linking_pages(view, n, f)), pages);
  }
  // Beyond the archive: no fields, no links.
  EXPECT_FALSE(stored.fields(s.messages).has_value());
  EXPECT_FALSE(stored.fields(-1).has_value());
  EXPECT_EQ(dump(stored_pages_linking_to(s.messages)), "-1 -1 -1");
}

INSTANTIATE_TEST_SUITE_P(scenarios, new_page_lookup,
                         testing::Values(volume_scenario{1, 20, 3, 1}, volume_scenario{2, 60, 5, 3},
                                         volume_scenario{3, 300, 8, 4}, volume_scenario{7, 500, 30, 6}),
                         volume_scenario_name);

}  // namespace
