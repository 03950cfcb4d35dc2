// Mailboxes written by an attacker (tests/hostile/fixtures), what their
// archives must show, and the runs that convert them.
//
// Every payload in the fixtures that would run script sets document.title
// to hostile_marker if it ran. Every message carries one or more words
// ("canary...") in its body, outside any markup, that must reach its page
// as visible text.
#ifndef CORVANE_TESTS_HOSTILE_HOSTILE_FIXTURES_H
#define CORVANE_TESTS_HOSTILE_HOSTILE_FIXTURES_H

#include <string>
#include <vector>

#include "support/run_binary.h"

// The title a page gets when a payload of the fixtures ran.
inline constexpr const char* hostile_marker = "PWNED";

// One fixture mailbox.
struct hostile_fixture {
  std::string name;  // the file name without ".mbox"
  // Per article page, in page order: the words its text must show. The
  // archive has exactly this many article pages.
  std::vector<std::vector<std::string>> words;
  // The pages of messages that answer themselves, sit in a ring of replies
  // or answer a message of a ring: they are in no thread, so the thread
  // index has no anchor for them, yet their pages link to it. In order.
  std::vector<int> unthreaded = {};
  // 1 when the fixture is modern mail, converted with the mime setting on.
  int mime = 0;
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

// Every choice: HTML or preformatted bodies, with the kept headers shown or
// not. The first, "html-headers", is what a run without settings gives;
// between it and the last, "preformatted", every branch of the body writer
// is taken.
const std::vector<body_rendering>& body_renderings();

// Runs corvane on the mailbox file `mailbox` into `dir` with the label
// "hostile", progress off, the rendering's settings, the mime setting
// `mime`, the theme setting `theme` and the threadpages setting
// `threadpages`; HOME is `home`.
run_result convert_mailbox(const std::string& mailbox, const std::string& dir,
                           const body_rendering& rendering, const std::string& home, int mime = 0,
                           int theme = 0, int threadpages = 0);

// The address runs with every feature on give replyto.
inline constexpr const char* every_feature_list_address = "list@example.org";

// Runs corvane on `mailbox` into `dir` as convert_mailbox does with the
// first rendering, and with every feature that changes what a page holds
// on: mime, monthly volumes, search, feed, theme, raw, threadpages and
// replyto.
run_result convert_with_every_feature(const std::string& mailbox, const std::string& dir,
                                      const std::string& home);

// The names of the files in `dir` that begin with ".corvane-" (left-over
// temporary files), sorted.
std::vector<std::string> temporary_files(const std::string& dir);

// A mailbox of `count` messages in date order, each answering the one
// before it (In-Reply-To its id, "Re: chain"); message i's body says
// "word<i>".
std::string reply_chain_mailbox(int count);

// A mailbox of `count` unrelated messages in date order, one minute apart;
// message i's subject is "topic <i>", its body "body <i>".
std::string date_ordered_mailbox(int count);

#endif
