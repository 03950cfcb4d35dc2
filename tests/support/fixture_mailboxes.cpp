/*
 * Lists mailbox paths under the source directory, some found by scanning folders and some named
 * outright.
 */
#include "support/fixture_mailboxes.h"

#include <algorithm>
#include <filesystem>

std::vector<std::string> fixture_mailboxes() {
  std::vector<std::string> mailboxes;
  std::string source = CORVANE_SOURCE_DIR;
  for (const char* folder : {"tests/hostile/fixtures", "tests/e2e/raw", "examples"})
    for (const auto& entry : std::filesystem::directory_iterator(source + "/" + folder))
      if (entry.path().extension() == ".mbox") mailboxes.push_back(entry.path().string());
  // Directory iteration has no promised order, so the scanned paths are sorted; the named ones
  // follow in their written order.
  std::sort(mailboxes.begin(), mailboxes.end());
  for (const char* name : {"basic", "mime", "privacy", "volumes"})
    mailboxes.push_back(source + "/tests/e2e/" + name + "/input.mbox");
  mailboxes.push_back(source + "/tests/update/fixtures/arrivals.mbox");
  return mailboxes;
}
