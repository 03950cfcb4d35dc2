// The remove setting's list: ids with or without brackets, page numbers,
// blanks and commas between them, and the items that are neither.
#include <gtest/gtest.h>

#include "settings/setting_values.h"

namespace {

// An item as the cases write it: "#12" for a page number, else an id.
std::string shown(const removal_item& item) {
  return item.by_number ? "#" + std::to_string(item.number) : item.id;
}

TEST(RemovalItems, ReadIdsAndNumbersSeparatedByBlanksOrCommas) {
  const struct {
    std::string text;
    std::vector<std::string> items;
  } cases[] = {
      {"12", {"#12"}},
      {"<a@b>", {"a@b"}},
      {"a@b", {"a@b"}},
      {"12, <a@b> c@d", {"#12", "a@b", "c@d"}},
      {"\t0012\n,,<x.y@z>\r\n", {"#12", "x.y@z"}},
      {" , ", {}},
      {"", {}},
      {"<12>", {"12"}},
      {"2147483646", {"#2147483646"}},
      {"a$b@c!", {"a$b@c!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string bad;
    std::optional<std::vector<removal_item>> items = read_removal_items(c.text, bad);
    ASSERT_TRUE(items.has_value()) << bad;
    std::vector<std::string> got;
    for (const removal_item& item : *items) got.push_back(shown(item));
    EXPECT_EQ(got, c.items);
  }
}

TEST(RemovalItems, NameTheFirstItemThatIsNeitherAnIdNorANumber) {
  const struct {
    std::string text, bad;
  } cases[] = {
      {"<a@b", "<a@b"},      {"a@b>", "a@b>"},        {"<>", "<>"},
      {"1 <a<b> 2", "<a<b>"}, {"2147483647", "2147483647"}, {"<", "<"},
      {"x@y a>b", "a>b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string bad;
    EXPECT_FALSE(read_removal_items(c.text, bad).has_value());
    EXPECT_EQ(bad, c.bad);
  }
}

}  // namespace
