/*
 * Owns one process-wide descriptor, replaced and counted anew at each keep call.
 */
#include "mailbox/mailbox_file.h"

#include <unistd.h>

namespace {

int kept_mailbox = -1;
std::uint64_t kept_count = 0;

}  // namespace

void keep_mailbox_for_bodies(int fd) {
  // Keeping the same descriptor again must not close it.
  if (kept_mailbox >= 0 && kept_mailbox != fd) ::close(kept_mailbox);
  kept_mailbox = fd;
  ++kept_count;
}

int mailbox_for_bodies() { return kept_mailbox; }

std::uint64_t mailboxes_kept() { return kept_count; }
