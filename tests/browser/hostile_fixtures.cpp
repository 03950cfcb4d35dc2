#include "browser/hostile_fixtures.h"

#include <dirent.h>

#include <algorithm>
#include <ctime>

#include "support/temp_dir.h"

const std::vector<hostile_fixture>& hostile_fixtures() {
  static const std::vector<hostile_fixture> fixtures = {
      // Script and markup in every header field, "-->" and "--!>", quotes
      // and markup in addresses and URLs.
      {"headers",
       {{"canaryH0"}, {"canaryH1"}, {"canaryH2"}, {"canaryH3"}, {"canaryH4"}, {"canaryH5"}}},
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
      // NUL bytes, invalid UTF-8, C1 controls and other odd characters.
      {"bytes", {{"canaryB0", "canaryB0b"}, {"canaryB1", "canaryB1b"}, {"canaryB2"}}},
      // CR LF line ends throughout.
      {"crlf", {{"canaryC0"}, {"canaryC1"}, {"canaryC2"}}},
      // A first line ending in LF, then CR LF, bare CRs and CR CR LF.
      {"mixed", {{"canaryM0"}, {"canaryM1"}, {"canaryM2"}}},
      // A first line that is not a separator line.
      {"no_separator", {{"canaryN0"}, {"canaryN1"}, {"canaryN2"}}},
      // Two messages answering each other, a self-reply and a ring of three.
      {"cycles",
       {{"canaryY0"}, {"canaryY1"}, {"canaryY2"}, {"canaryY3"}, {"canaryY4"}, {"canaryY5"}}},
  };
  return fixtures;
}

std::string fixture_mailbox(const hostile_fixture& fixture) {
  return std::string(CORVANE_SOURCE_DIR) + "/tests/browser/fixtures/" + fixture.name + ".mbox";
}

const std::vector<body_rendering>& body_renderings() {
  static const std::vector<body_rendering> renderings = {{"html-headers", 1, 1},
                                                         {"preformatted", 0, 0}};
  return renderings;
}

run_result convert_mailbox(const std::string& mailbox, const std::string& dir,
                           const body_rendering& rendering, const std::string& home) {
  run_request request;
  request.args = {"-m", mailbox, "-d", dir, "-l", "hostile"};
  request.env = quiet_environment(home);
  request.env["CV_PROGRESS"] = "0";
  request.env["CV_SHOWHTML"] = std::to_string(rendering.showhtml);
  request.env["CV_SHOWHEADERS"] = std::to_string(rendering.showheaders);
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

}  // namespace

std::string reply_chain_mailbox(int count) {
  std::string mailbox;
  for (int i = 0; i < count; ++i) {
    mailbox += separator_line("chain@x.org", first_message_time + 60 * i);
    mailbox += "From: Chain <chain@x.org>\n";
    mailbox += "Message-Id: <chain" + std::to_string(i) + "@x.org>\n";
    if (i > 0) mailbox += "In-Reply-To: <chain" + std::to_string(i - 1) + "@x.org>\n";
    mailbox += i == 0 ? "Subject: chain\n" : "Subject: Re: chain\n";
    mailbox += "\nword" + std::to_string(i) + "\n";
  }
  return mailbox;
}

std::string date_ordered_mailbox(int count) {
  std::string mailbox;
  for (int i = 0; i < count; ++i) {
    mailbox += separator_line("poster@x.org", first_message_time + 60 * i);
    mailbox += "From: Poster <poster@x.org>\n";
    mailbox += "Message-Id: <topic" + std::to_string(i) + "@x.org>\n";
    mailbox += "Subject: topic " + std::to_string(i) + "\n";
    mailbox += "\nbody " + std::to_string(i) + "\n";
  }
  return mailbox;
}
