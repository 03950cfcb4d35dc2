// A store filled directly with messages, a fixed clock and a temporary
// output directory, for the index page tests.
#ifndef CORVANE_TESTS_INDEXES_INDEX_FIXTURE_H
#define CORVANE_TESTS_INDEXES_INDEX_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "settings/settings.h"
#include "store/store.h"
#include "support/temp_dir.h"

class index_test : public testing::Test {
 protected:
  void SetUp() override;

  // Adds the next message as the readers do (table and the three orders).
  void add_message(const message_fields& fields);
  // Threads the messages added so far; call before writing.
  void finish() { build_threads(settings.reverse != 0); }

  // Writes one index ("date", "thread", "subject" or "author") with label
  // "devel" and the archives/about settings, and gives the page's text.
  std::string page(const std::string& word);

  // A message with the given reference fields; other fields plain.
  static message_fields message(const std::string& msgid, const std::string& inreplyto,
                                const std::string& fromdate,
                                const std::string& subject = "Topic",
                                const std::string& name = "Someone");

  scoped_temp_dir out;
};

#endif
