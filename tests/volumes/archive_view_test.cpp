// The archive view answers from volume tables exactly what the store
// answers from all messages: the same random and adversarial messages go
// into both, cut into volumes at random.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dates/clock.h"
#include "mailbox/extract.h"
#include "settings/settings.h"
#include "store/store.h"
#include "support/random_messages.h"
#include "support/random_volumes.h"
#include "volumes/archive_view.h"
#include "volumes/volume_messages.h"
#include "volumes/volume_table.h"

namespace {


// Writes each link as the replying number, "<", the number replied to, and "?" when the match is
// only a maybe: message 5 replying to 3 by a maybe gives "5<3? ". The links keep their order, so
// comparing two dumps checks order as well as content.
std::string dump(std::span<const reply_link> links) {
  std::string out;
  for (const reply_link& r : links)
    out += std::to_string(r.frommsgnum) + "<" + std::to_string(r.msgnum) + (r.maybereply ? "? " : " ");
  return out;
}

class archive_view_differential : public volume_scenario_test {};

TEST_P(archive_view_differential, answers_as_the_store) {
  const volume_scenario& s = GetParam();
  message_maker maker(s.seed, s.pool);
  // Must come before the comparisons below, since nothing else in this test puts the messages into
  // the store they read.
  random_volumes archive(maker.make(s.messages), s.seed, s.volumes);
  const std::vector<std::vector<volume_member>>& members = archive.members;
  const std::vector<int>& volume_of = archive.volume_of;
  archive_view view = archive.view();
  for (std::int32_t n = 0; n < s.messages; ++n) {
    SCOPED_TRACE("message " + std::to_string(n));
    const message_fields& f = fetch_message(n)->fields;
    EXPECT_EQ(view.fields(n)->inreplyto, f.inreplyto);
    if (!f.inreplyto.empty()) {
      // The two flags are kept apart because the number found can agree while one side calls it
      // certain and the other a maybe.
      bool store_maybe = false, view_maybe = false;
      EXPECT_EQ(view.find(f.inreplyto, view_maybe), find_message(f.inreplyto, store_maybe));
      EXPECT_EQ(view_maybe, store_maybe);
    }
    EXPECT_EQ(dump(view.replies_of(n)), dump(replies_of(n)));
    EXPECT_EQ(view.next_in_thread(n), next_in_thread(n));
    EXPECT_EQ(view.before_in_thread(n), before_in_thread(n));
  }
  // Each volume threads its messages under the store's parents when they
  // are in the same volume, and starts a thread with each of the others.
  for (std::size_t v = 0; v < members.size(); ++v) {
    volume_messages volume(members[v], false);
    // The parent comes from the view of the whole archive, so it may lie in another volume; the
    // volume has to leave such a link out itself.
    volume.link_replies([&view](std::int32_t n, bool& maybe) { return view.parent(n, maybe); });
    for (const volume_member& member : members[v]) {
      // With message 4 in volume 0 and its reply 12 in volume 1, the expected replies of 4 leave
      // out 12, and volume 1 must not count 12 as a reply.
      std::vector<reply_link> same_volume;
      for (const reply_link& reply : replies_of(member.number))
        if (volume_of[static_cast<std::size_t>(reply.frommsgnum)] == static_cast<int>(v))
          same_volume.push_back(reply);
      EXPECT_EQ(dump(volume.replies_of(member.number)), dump(same_volume)) << member.number;
      // Stays -1 when the store has no link from this message; the check below tests that before
      // using the number as an index.
      std::int32_t parent = -1;
      for (const reply_link& reply : reply_list())
        if (reply.frommsgnum == member.number) parent = reply.msgnum;
      EXPECT_EQ(volume.is_reply(member.number),
                parent != -1 && volume_of[static_cast<std::size_t>(parent)] == static_cast<int>(v))
          << member.number;
    }
  }
}

// The store and the volume have sort nodes of their own, so orders are compared by message number,
// not by pointer.
std::vector<std::int32_t> numbers_of(const std::vector<const sort_node*>& order) {
  std::vector<std::int32_t> out;
  for (const sort_node* node : order) out.push_back(node->number);
  return out;
}

// A volume that holds every message has the store's orders and replies.
TEST_P(archive_view_differential, one_volume_orders_and_threads_as_the_store) {
  const volume_scenario& s = GetParam();
  message_maker maker(s.seed, s.pool);
  std::vector<volume_member> members;
  for (message_fields& fields : maker.make(s.messages)) {
    // Numbers run from 0 in step with the vector, so the size is read before the push. The fields
    // are moved only after both store inserts have used them.
    auto number = static_cast<std::int32_t>(members.size());
    insert_message(number, fields, message_body{});
    insert_sorted_all(number, strip_reply_prefix(fields.subject));
    members.push_back({number, std::move(fields), {}});
  }
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reverse" : "oldest first");
    // The store's threads are rebuilt for each direction, to match the volume built with the same
    // flag.
    build_threads(reverse);
    volume_messages volume(members, reverse);
    // Stands in for the view's parent lookup: -1 for a message that answers nothing, otherwise
    // what the store finds. The flag is cleared first because the early result never sets it.
    volume.link_replies([](std::int32_t n, bool& maybe) {
      maybe = false;
      const message_fields& f = fetch_message(n)->fields;
      return f.inreplyto.empty() ? -1 : find_message(f.inreplyto, maybe);
    });
    EXPECT_EQ(numbers_of(volume.by_date()), numbers_of(date_order(reverse)));
    // The store's subject and author orders take no direction, so the volume must give the same
    // ones in both passes.
    EXPECT_EQ(numbers_of(volume.by_subject()), numbers_of(subject_order()));
    EXPECT_EQ(numbers_of(volume.by_author()), numbers_of(author_order()));
    EXPECT_EQ(volume.oldest_seconds(), store.oldest_seconds);
    EXPECT_EQ(volume.newest_seconds(), store.newest_seconds);
    for (std::int32_t n = 0; n < s.messages; ++n) {
      ASSERT_EQ(dump(volume.replies_of(n)), dump(replies_of(n))) << n;
      ASSERT_EQ(volume.is_reply(n), is_reply(n)) << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(scenarios, archive_view_differential,
                         testing::Values(volume_scenario{1, 20, 3, 1}, volume_scenario{2, 60, 5, 3},
                                         volume_scenario{3, 300, 8, 4}, volume_scenario{4, 300, 40, 2},
                                         volume_scenario{5, 800, 6, 7}, volume_scenario{6, 800, 200, 5}),
                         volume_scenario_name);

// An identity set in place gives the bytes of the table built with it.
TEST(volume_table, identity_set_in_place_is_the_built_one) {
  // The members are numbered 3 and 5 but sit at positions 0 and 1; the identity calls below take
  // the position.
  std::vector<volume_member> members{{3, {"d", "n", "e", "<i>", "s & t", "", "r"}, {}},
                                     {5, {"d2", "n2", "e2", "<j>", "u", "<i>", "s & t"}, {}}};
  std::string bytes = build_volume_table(members);
  file_identity identity{1234, 5'000'000'001, 77, 0100644, 1000, 100};
  set_member_identity(bytes, 1, identity);
  members[1].identity = identity;
  // Equal bytes mean that the change in place also updated whatever else in the table depends on
  // the identity.
  EXPECT_EQ(bytes, build_volume_table(members));
  std::optional<volume_table> table = volume_table::open(bytes, true);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->identity(1), identity);
  // The other member keeps its empty identity, so the write stayed within its own entry.
  EXPECT_EQ(table->identity(0), file_identity{});
}

TEST(volume_table, rejects_damaged_bytes) {
  std::vector<volume_member> members{{3, {"d", "n", "e", "<i>", "s", "", "r"}, {}}};
  std::string bytes = build_volume_table(members);
  // The undamaged bytes must open first, or the refusals below would prove nothing.
  ASSERT_TRUE(volume_table::open(bytes, true));
  std::string flipped = bytes;
  // Changes one bit and keeps the length, so the size cannot give the damage away.
  flipped[flipped.size() / 2] ^= 1;
  EXPECT_FALSE(volume_table::open(flipped, true));
  // Tables cut short must be refused even with the flag false, here by losing the last 8 bytes and
  // next by having only 8 bytes in all.
  EXPECT_FALSE(volume_table::open(bytes.substr(0, bytes.size() - 8), false));
  EXPECT_FALSE(volume_table::open("cvvolt1\n", false));
}

}  // namespace
