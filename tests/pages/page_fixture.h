// A store filled directly with messages and a temporary output directory,
// for the article page tests.
#ifndef CORVANE_TESTS_PAGES_PAGE_FIXTURE_H
#define CORVANE_TESTS_PAGES_PAGE_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"
#include "store/store.h"
#include "support/temp_dir.h"

// The lines of `text`, each with its newline; "" entries stand for the
// emptied trailing blank lines.
message_body make_body(const std::vector<std::string_view>& lines);

// A body from pieces, each marked as the first piece of its line or not.
message_body make_piece_body(const std::vector<body_line>& pieces);

// A message with plain fields: date "(no date)", the sender and subject
// given, the address "<name>@x.org" in lower case, id "m<number>@x.org".
message_fields plain_fields(const std::string& name, const std::string& subject,
                            const std::string& inreplyto = "");

class page_test : public testing::Test {
 protected:
  void SetUp() override;

  // Adds the next message as the readers do (table and the three orders);
  // its separator date is one day after the one before.
  void add_message(message_fields fields, const std::vector<std::string_view>& lines = {"\n"});
  // Threads the messages added so far; call before writing.
  void finish() { build_threads(settings.reverse != 0); }

  // Writes every page with label "devel" from message `first` on.
  void write_pages(std::int32_t first = 0);
  // The text of page n in the output directory.
  std::string page(std::int32_t n) const;

  scoped_temp_dir out;
};

#endif
