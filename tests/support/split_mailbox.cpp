/*
 * Cuts a mailbox string before each line beginning "From ".
 */
#include "support/split_mailbox.h"

std::vector<std::string> split_messages(const std::string& mailbox) {
  std::vector<std::string> messages;
  std::size_t start = 0;
  while (start < mailbox.size()) {
    std::size_t next = mailbox.find("\nFrom ", start);
    // The + 1 leaves the newline with the earlier message.
    std::size_t end = next == std::string::npos ? mailbox.size() : next + 1;
    messages.push_back(mailbox.substr(start, end - start));
    start = end;
  }
  return messages;
}
