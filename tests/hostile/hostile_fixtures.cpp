#include "hostile/hostile_fixtures.h"

#include <dirent.h>

#include <algorithm>
#include <ctime>

#include "support/temp_dir.h"

const std::vector<hostile_fixture>& hostile_fixtures() {
  static const std::vector<hostile_fixture> fixtures = {
      // Script and markup in every header field and in the separator line,
      // "-->" and "--!>", quotes and markup in addresses, ids and URLs,
      // header values cut at their bounds, reference lines in a body, and a
      // message that answers itself.
      {"headers",
       {{"canaryH0"}, {"canaryH1"}, {"canaryH2"}, {"canaryH3"}, {"canaryH4"},
        {"canaryH5"}, {"canaryH6"}, {"canaryH7"}, {"canaryH8"}, {"canaryH9"}},
       {7}},
      // Split and obfuscated script tags and URLs, svg and math, event
      // handlers, styles, base, meta and forms, unclosed tags and comments,
      // deep nesting, and a message that ends inside a passage.
      {"html",
       {{"canaryT0"}, {"canaryT1"}, {"canaryT2"}, {"canaryT3"}, {"canaryT4"}, {"canaryT5"},
        {"canaryT6"}, {"canaryT7"}, {"canaryT8"}}},
      // The HTML filter's known bypasses, passages left open, deep nesting,
      // over-long lines crossing a piece boundary at "<html>", "</html>",
      // "-- " and "From ", and a header line whose line end is a piece.
      {"passages",
       {{"canaryP0a", "canaryP0b", "canaryP0c"},
        {"canaryP1"},
        {"canaryP2"},
        {"canaryP3"},
        {"canaryP4"},
        {"canaryP5a", "canaryP5b", "canaryP5c", "canaryP5d"},
        {"canaryP6", "canaryP6b"},
        {"canaryP7a", "canaryP7b", "canaryP7c", "canaryP7d", "canaryP7e", "canaryP7f", "canaryP7g",
         "canaryP7h", "canaryP7i", "canaryP7j"},
        {"canaryP8"},
        {"canaryP9", "canaryP9b"},
        {"canaryP10a", "canaryP10b", "canaryP10c", "canaryP10d"},
        {"canaryP11", "canaryP11b", "canaryP11c"},
        {"canaryP12a", "canaryP12b"},
        {"canaryP13"}}},
      // Header lines, body lines and a signature longer than a piece: none
      // forges a header, a separator or a second message.
      {"long_lines", {{"canaryL0"}, {"canaryL1"}}},
      // NUL bytes (one in a "From" line inside a body), invalid UTF-8, C0
      // and C1 controls, a byte order mark and direction overrides.
      {"bytes",
       {{"canaryB0"}, {"canaryB1"}, {"canaryB2", "canaryB2b"}, {"canaryB3", "canaryB3b"},
        {"canaryB4"}}},
      // CR LF line ends throughout.
      {"crlf", {{"canaryC0"}, {"canaryC1"}, {"canaryC2"}, {"canaryC3"}, {"canaryC4"}, {"canaryC5"}}},
      // A first line ending in CR LF, then bare LF lines, stray CRs and
      // CR CR LF; a second message whose separator line ends in a bare LF,
      // so that its lines keep their carriage returns.
      {"mixed", {{"canaryM0"}, {"canaryM1"}}},
      // A first line ending in a bare LF, then CR LF lines, bare CRs and
      // CR CR LF.
      {"lf_with_cr", {{"canaryR0"}, {"canaryR1"}, {"canaryR2"}, {"canaryR3"}, {"canaryR4"}}},
      // A first line that is not a separator line.
      {"no_separator", {{"canaryN0"}, {"canaryN1"}, {"canaryN2"}, {"canaryN3"}}},
      // A byte-order mark before the first separator line, as editors save
      // one, and another at the start of a body line.
      {"bom", {{"canaryO0", "canaryO0s"}, {"canaryO1"}}},
      // Messages answering each other, self-replies, rings of three, and a
      // message that answers a ring by its subject.
      {"cycles",
       {{"canaryY0"}, {"canaryY1"}, {"canaryY2"}, {"canaryY3"}, {"canaryY4"},
        {"canaryY5"}, {"canaryY6"}, {"canaryY7"}, {"canaryY8"}, {"canaryY9"}},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      // Modern mail: script, line ends and direction overrides in encoded
      // words, a boundary that never closes, nesting deeper than followed,
      // bogus, unknown and markup-spelling charsets, an RFC 2231
      // continuation flood, file names that are paths, devices, markup or
      // 2,000 characters long, content types that lie, an HTML part
      // with script and cid: links to parts that do not exist beside an
      // image without a name (listed under its saved name), bare content
      // types (one of them "html") over markup, markup and "-->" in nested
      // comments and quoted names, and encoded words with blanks that
      // spell markup.
      {"mime",
       {{"canaryX0"}, {"canaryX1"}, {"canaryX2"}, {"canaryX3"}, {"canaryX4", "canaryX4b", "canaryX4c"},
        {"canaryX5"}, {"canaryX6"}, {"canaryX7"}, {"canaryX8", "0008-1.png"}, {"canaryX9", "canaryX9b"},
        {"canaryX10"}, {"canaryX11"}},
       {},
       1},
      // Modern mail whose header blocks the MIME library cannot read: a
      // first line that is no header line (with markup), a continuation
      // line before any header. Their text is shown all the same.
      {"rejected_headers",
       {{"canaryV0a", "canaryV0s", "canaryV0"}, {"canaryV1a", "canaryV1"}, {"canaryV2"}},
       {},
       1},
  };
  return fixtures;
}

std::string fixture_mailbox(const hostile_fixture& fixture) {
  return std::string(CORVANE_SOURCE_DIR) + "/tests/hostile/fixtures/" + fixture.name + ".mbox";
}

const std::vector<body_rendering>& body_renderings() {
  static const std::vector<body_rendering> renderings = {{"html-headers", 1, 1},
                                                         {"html", 1, 0},
                                                         {"preformatted-headers", 0, 1},
                                                         {"preformatted", 0, 0}};
  return renderings;
}

run_result convert_mailbox(const std::string& mailbox, const std::string& dir,
                           const body_rendering& rendering, const std::string& home, int mime,
                           int theme, int threadpages) {
  run_request request;
  request.args = {"-c", "NONE", "-m", mailbox, "-d", dir, "-l", "hostile"};
  request.env = quiet_environment(home);
  request.env["CV_PROGRESS"] = "0";
  request.env["CV_SHOWHTML"] = std::to_string(rendering.showhtml);
  request.env["CV_SHOWHEADERS"] = std::to_string(rendering.showheaders);
  request.env["CV_MIME"] = std::to_string(mime);
  request.env["CV_THEME"] = std::to_string(theme);
  if (threadpages != 0) request.env["CV_THREADPAGES"] = std::to_string(threadpages);
  return run_corvane(request);
}

run_result convert_with_every_feature(const std::string& mailbox, const std::string& dir,
                                      const std::string& home) {
  run_request request;
  request.args = {"-c", "NONE", "-m", mailbox, "-d", dir, "-l", "hostile"};
  request.env = quiet_environment(home);
  request.env["CV_PROGRESS"] = "0";
  for (const char* name : {"CV_MIME", "CV_SEARCH", "CV_FEED", "CV_THEME", "CV_RAW", "CV_THREADPAGES"})
    request.env[name] = "1";
  request.env["CV_VOLUME"] = "month";
  request.env["CV_REPLYTO"] = every_feature_list_address;
  return run_corvane(request);
}

std::vector<std::string> temporary_files(const std::string& dir) {
  std::vector<std::string> names;
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) return names;
  while (const dirent* entry = ::readdir(stream)) {
    std::string name = entry->d_name;
    if (name.starts_with(".corvane-")) names.push_back(name);
  }
  ::closedir(stream);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Monday 6 January 1997, 10:00:00 UTC.
constexpr std::time_t first_message_time = 852544800;

// "From <sender> Mon Jan  6 10:00:00 1997\n" for the given time (UTC).
std::string separator_line(const std::string& sender, std::time_t when) {
  std::tm parts{};
  ::gmtime_r(&when, &parts);
  char date[64];
  std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", &parts);
  return "From " + sender + " " + date + "\n";
}

// The n-th message of a generated mailbox, sent n minutes after the first,
// from `name` <`address`>, with the id <`id`@x.org>, the further header
// lines `headers` and the one body line `body`.
std::string generated_message(int n, const std::string& name, const std::string& address,
                              const std::string& id, const std::string& headers,
                              const std::string& body) {
  return separator_line(address, first_message_time + 60 * n) + "From: " + name + " <" +
         address + ">\nMessage-Id: <" + id + "@x.org>\n" + headers + "\n" + body + "\n";
}

}  // namespace

std::string reply_chain_mailbox(int count) {
  std::string mailbox;
  for (int i = 0; i < count; ++i) {
    std::string headers = i == 0 ? "Subject: chain\n"
                                 : "In-Reply-To: <chain" + std::to_string(i - 1) +
                                       "@x.org>\nSubject: Re: chain\n";
    mailbox += generated_message(i, "Chain", "chain@x.org", "chain" + std::to_string(i), headers,
                                 "word" + std::to_string(i));
  }
  return mailbox;
}

std::string date_ordered_mailbox(int count) {
  std::string mailbox;
  for (int i = 0; i < count; ++i) {
    mailbox += generated_message(i, "Poster", "poster@x.org", "topic" + std::to_string(i),
                                 "Subject: topic " + std::to_string(i) + "\n",
                                 "body " + std::to_string(i));
  }
  return mailbox;
}
