// The mailbox files the tests keep as fixtures.
#ifndef CORVANE_TESTS_SUPPORT_FIXTURE_MAILBOXES_H
#define CORVANE_TESTS_SUPPORT_FIXTURE_MAILBOXES_H

#include <string>
#include <vector>

// The paths of the hostile fixtures, the raw, basic, modern-mail, privacy,
// volume and update fixtures and the sample mailbox: between them CR LF and
// mixed line ends, NUL bytes, lines longer than a piece, forwarded
// separator lines, a first message without a separator line, blank lines
// at the end and MIME.
std::vector<std::string> fixture_mailboxes();

#endif
