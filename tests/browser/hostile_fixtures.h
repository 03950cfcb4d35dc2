// Mailboxes written by an attacker, and what their archives must show.
//
// Every payload in the fixtures that would run script sets document.title
// to hostile_marker if it ran. Every message carries one or more words
// ("canary...") in its body that must reach its page as visible text.
#ifndef CORVANE_TESTS_BROWSER_HOSTILE_FIXTURES_H
#define CORVANE_TESTS_BROWSER_HOSTILE_FIXTURES_H

#include <string>
#include <vector>

#include "support/run_binary.h"

// The title a page gets when a payload of the fixtures ran.
inline constexpr const char* hostile_marker = "PWNED";

// One fixture mailbox of tests/browser/fixtures.
struct hostile_fixture {
  std::string name;  // the file name without ".mbox"
  // Per article page, in page order: the words its text must show. The
  // archive has exactly this many article pages.
  std::vector<std::vector<std::string>> words;
};

const std::vector<hostile_fixture>& hostile_fixtures();

// The path of the fixture's mailbox file.
std::string fixture_mailbox(const hostile_fixture& fixture);

// A choice of the two settings that shape a body.
struct body_rendering {
  std::string name;
  int showhtml;
  int showheaders;
};

// HTML with the kept headers shown, and preformatted without them: between
// them every branch of the body writer is taken.
const std::vector<body_rendering>& body_renderings();

// Runs corvane on the mailbox file `mailbox` into `dir` with the label
// "hostile", progress off and the rendering's settings; HOME is `home`.
run_result convert_mailbox(const std::string& mailbox, const std::string& dir,
                           const body_rendering& rendering, const std::string& home);

// The names of the files in `dir` that begin with ".corvane-" (left-over
// temporary files), sorted.
std::vector<std::string> temporary_files(const std::string& dir);

// A mailbox of `count` messages in date order, each answering the one
// before it (In-Reply-To its id, "Re: chain"); message i's body says
// "word<i>".
std::string reply_chain_mailbox(int count);

// A mailbox of `count` unrelated messages in date order, one minute apart;
// message i's subject is "topic <i>".
std::string date_ordered_mailbox(int count);

#endif
