/*
 * Checks address hiding against one table of inputs and expected outputs. Each row is used three
 * times: for the hidden text, for whether an address is detected, and for hiding the result again.
 */
#include "page_format/address_hiding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A row whose two texts are equal states that the input holds no address.
struct hiding_case {
  const char* text;
  const char* hidden;
};

TEST(hide_addresses, HidesEveryAddressAndLeavesOtherAtSigns) {
  // The encoded forms need care at their edges: leading zeros are accepted in "&#X0040;", but
  // "&#6400;" is another character and "&#64" without its semicolon stays as it is.
  const hiding_case cases[] = {
      {"", ""},
      {"no address here", "no address here"},
      {"ann@example.org", "ann at example.org"},
      {"Ann <ann@example.org>, bob@mail.example.net", "Ann <ann at example.org>, bob at mail.example.net"},
      {"http://user@host.example/x?to=ann@example.org", "http://user at host.example/x?to=ann at example.org"},
      {"mailto:ann@example.org", "mailto:ann at example.org"},
      {"\"Ann Lee\"@example.org", "\"Ann Lee\" at example.org"},
      {"first.last+tag@sub.example.co.uk.", "first.last+tag at sub.example.co.uk."},
      {"ann@[192.0.2.1]", "ann at [192.0.2.1]"},
      // Spelled-out at signs that a harvester decodes.
      {"ann&#64;example.org ann&#x40;example.org ann&#X0040;example.org", "ann at example.org ann at example.org ann at example.org"},
      {"ann%40example.org ann&commat;example.org", "ann at example.org ann at example.org"},
      // At signs that join no address.
      {"meet @ noon", "meet @ noon"},
      {"@home and end@", "@home and end@"},
      {"a@@b.org (a@ b.org) a @b.org", "a@@b.org (a@ b.org) a @b.org"},
      {"&#64;; &#65;x &#6400;y x&#64 y", "&#64;; &#65;x &#6400;y x&#64 y"},
      // Addresses in other scripts; other text passes byte for byte.
      {"J\xc3\xbcrgen <j\xc3\xbc@example.de>", "J\xc3\xbcrgen <j\xc3\xbc at example.de>"},
      {"a@\xc3\xa9xample.de \xc3\xa9 @ \xc3\xa9", "a at \xc3\xa9xample.de \xc3\xa9 @ \xc3\xa9"},
  };
  for (const hiding_case& c : cases) {
    EXPECT_EQ(hide_addresses(c.text), c.hidden) << c.text;
    // The expected answer is derived from the row: "meet @ noon" is unchanged, so false. The
    // std::string makes != compare contents rather than pointers.
    EXPECT_EQ(holds_address(c.text), std::string(c.text) != c.hidden) << c.text;
    // A hidden text stays as it is when hidden again.
    EXPECT_EQ(hide_addresses(c.hidden), c.hidden) << c.text;
  }
}

}  // namespace
