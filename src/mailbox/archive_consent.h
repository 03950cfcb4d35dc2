// Whether a message's sender agreed to its being archived (the noarchive
// setting).
#ifndef CORVANE_MAILBOX_ARCHIVE_CONSENT_H
#define CORVANE_MAILBOX_ARCHIVE_CONSENT_H

#include <string_view>

// True when `line`, one header line, asks that its message not be archived:
// "X-No-Archive: yes", or "Restrict:" with "no-external-archive" among its
// words (separated by blanks or commas). Names and values match in any
// letter case; blanks around the value, and its line end, do not count.
// Examples: "x-no-archive:  YES \n" -> true; "X-No-Archive: no" -> false;
// "Restrict: no-external-archive" -> true.
bool refuses_archiving(std::string_view line);

#endif
