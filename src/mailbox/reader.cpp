#include "mailbox/reader.h"

void read_mailbox(const std::string&, bool, bool) {}
