// Random messages entered in the store and cut into volumes at random, with
// each volume's table and the view over them all: what differential tests
// of the view against the store start from.
#ifndef CORVANE_TESTS_SUPPORT_RANDOM_VOLUMES_H
#define CORVANE_TESTS_SUPPORT_RANDOM_VOLUMES_H

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dates/clock.h"
#include "mailbox/extract.h"
#include "settings/settings.h"
#include "store/store.h"
#include "volumes/archive_view.h"
#include "volumes/volume_table.h"

struct random_volumes {
  std::vector<std::vector<volume_member>> members;  // by volume
  std::vector<int> volume_of;                       // by message
  std::vector<std::string> bytes;                   // each volume's table
  std::vector<volume_table> tables;

  // Enters `messages` in the store as 0, 1, ... with the orders, threads
  // them oldest first, and puts each into one of `volumes` volumes picked
  // by a random source seeded with `seed`.
  random_volumes(const std::vector<message_fields>& messages, unsigned seed, int volumes)
      : members(static_cast<std::size_t>(volumes)) {
    std::mt19937 random(seed);
    for (std::size_t n = 0; n < messages.size(); ++n) {
      auto number = static_cast<std::int32_t>(n);
      insert_message(number, messages[n], message_body{});
      insert_sorted_all(number, strip_reply_prefix(messages[n].subject));
      int volume = static_cast<int>(random() % static_cast<unsigned>(volumes));
      volume_of.push_back(volume);
      members[static_cast<std::size_t>(volume)].push_back({number, messages[n], {}});
    }
    build_threads(false);
    for (const auto& volume : members) bytes.push_back(build_volume_table(volume));
    for (const std::string& b : bytes) tables.push_back(*volume_table::open(b, true));
  }

  // The view of the whole archive over the tables.
  archive_view view() const {
    return archive_view(tables, [this](std::int32_t n) {
      return n >= 0 && n < static_cast<std::int32_t>(volume_of.size())
                 ? volume_of[static_cast<std::size_t>(n)]
                 : -1;
    });
  }
};

// One case of such a test: how many messages, drawn from pools of how
// many ids, subjects and dates, in how many volumes.
struct volume_scenario {
  unsigned seed;
  int messages;
  int pool;
  int volumes;
};

// A test over such cases, each starting from an empty store and the
// default settings and clock.
class volume_scenario_test : public testing::TestWithParam<volume_scenario> {
 protected:
  void SetUp() override {
    reset_store();
    reset_settings();
    reset_clock();
  }
};

// The name of a case: "seed3_300_messages_pool8_in_4_volumes".
inline std::string volume_scenario_name(const testing::TestParamInfo<volume_scenario>& info) {
  const volume_scenario& s = info.param;
  return "seed" + std::to_string(s.seed) + "_" + std::to_string(s.messages) + "_messages_pool" +
         std::to_string(s.pool) + "_in_" + std::to_string(s.volumes) + "_volumes";
}

#endif
