// Messages removed on request: how they are named, and how they enter the
// store.
#include <gtest/gtest.h>

#include "store/removed_messages.h"
#include "store/store.h"

namespace {

// Messages from two calls differ only in their id, so a difference in outcome between them comes
// from the id alone.
message_fields sample(std::string msgid) {
  return {"Tue, 3 Mar 2020", "Zed Quill", "zed@example.org", std::move(msgid), "My phone",
          "glaze@example.org", "Tue Mar  3 10:00:00 2020 UTC", 0};
}

class RemovedMessages : public testing::Test {
 protected:
  void SetUp() override {
    reset_store();
    // The list of removals is state shared by the whole test program, so it is emptied before each
    // test and again after it. Names left behind would mark messages that other tests insert.
    removals = {};
  }
  void TearDown() override { removals = {}; }
};

TEST_F(RemovedMessages, MarkingKeepsDatesIdAndReference) {
  message_fields fields = sample("phone@x");
  EXPECT_FALSE(is_removed(fields));
  mark_removed(fields);
  EXPECT_TRUE(is_removed(fields));
  EXPECT_EQ(fields.name, "(removed)");
  EXPECT_EQ(fields.email, "");
  EXPECT_EQ(fields.subject, "(removed)");
  EXPECT_EQ(fields.msgid, "phone@x");
  EXPECT_EQ(fields.inreplyto, "glaze@example.org");
  EXPECT_EQ(fields.fromdate, "Tue Mar  3 10:00:00 2020 UTC");
  message_fields named_so = sample("");
  named_so.name = named_so.subject = "(removed)";
  EXPECT_FALSE(is_removed(named_so));  // an address is never removed
}

TEST_F(RemovedMessages, TheListNamesByIdChecksumOrNumberAsTheyEnter) {
  removals.ids = {"phone@x"};
  removals.checksums = {fields_checksum(sample(""))};
  // The five cases below take numbers 0 to 4, so number 5 falls to the message inserted after the
  // loop, whose id is not listed.
  removals.numbers = {5};
  const struct {
    message_fields fields;
    bool removed;
  } cases[] = {
      {sample("phone@x"), true},   {sample("<phone@x>"), true}, {sample("other@x"), false},
      {sample(""), true},          {sample("other@y"), false},
  };
  std::int32_t n = 0;
  for (const auto& c : cases) {
    // Marking happens on entry, so the outcome is read from the stored copy and not from the
    // fields passed in.
    insert_message(n, c.fields, {});
    EXPECT_EQ(is_removed(fetch_message(n)->fields), c.removed) << n;
    ++n;
  }
  insert_message(n, sample("kept@x"), {});
  EXPECT_TRUE(is_removed(fetch_message(n)->fields)) << "by number";
  message_fields other_sender = sample("");
  other_sender.name = "Ann";
  EXPECT_NE(fields_checksum(other_sender), fields_checksum(sample("")));
  EXPECT_EQ(bare_id("<a@b>"), "a@b");
  EXPECT_EQ(bare_id("<>"), "");
  // Brackets come off only as a pair, so a lone opening one stays.
  EXPECT_EQ(bare_id("<a@b"), "<a@b");
}

}  // namespace
