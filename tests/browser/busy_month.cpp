/*
 * Writes an mbox in which the date, author, parent and topic of each message are computed from its
 * number alone, with no clock or random source. A reply takes its thread start from its parent's
 * entry in thread_of, and from that start its subject. Parents have lower numbers than their
 * replies, so the entry is there when it is needed.
 */
#include "browser/busy_month.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr std::int64_t first_of_june_2005 = 1117584000;
constexpr std::int64_t minutes_apart = 17;
constexpr int thread_every = 4;  // every fourth message starts a thread
constexpr int answered_window = 40;

const char* const topics[] = {
    "lm() with missing values",        "Plotting two axes",          "Reading a CSV file",
    "apply over the rows of a matrix", "Installing a package fails", "Sorting a data frame",
    "Memory limits on Windows",        "Regular expressions in sub", "Dates and time zones",
};

const char* const names[] = {"Ann Archer", "Bob Baker", "Carla Ruiz", "Dmitri",
                             "Ed Ng",      "Frank Obi", "Gina Holt",  "Hugo Lind",
                             "Ivo Kask",   "Jane Doe",  "Kim Lee",    "Léo Tranchevent"};

// Formats in UTC, which the fixed +0000 of the Date header relies on.
std::string date_text(std::int64_t seconds, const char* format) {
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[64];
  std::strftime(text, sizeof text, format, &parts);
  return text;
}

}  // namespace

std::string busy_month_mailbox(int count) {
  std::string out;
  std::vector<int> thread_of;  // the thread start of each message
  for (int n = 0; n < count; ++n) {
    std::int64_t seconds = first_of_june_2005 + n * minutes_apart * 60;
    // Steps of 5 through 12 names reach them all, and n / 7 shifts the pattern: message 1 gets
    // index 5, message 7 gets 36 % 12 = 0.
    const char* name = names[(n * 5 + n / 7) % std::size(names)];
    int parent = -1;
    if (n % thread_every != 0) {
      int window = n < answered_window ? n : answered_window;
      // The result lies between n - window and n - 1. Message 0 starts a thread, so window is at
      // least 1. Below message 40 the remainder is 0 and a reply answers the message just before
      // it; message 50 gives 350 % 40 = 30 and answers message 19.
      parent = n - 1 - (n * 7) % window;
    }
    int start = parent < 0 ? n : thread_of[static_cast<std::size_t>(parent)];
    thread_of.push_back(start);
    // Starts are multiples of 4, so the division walks the topics one by one. Start 36 is back at
    // the first topic, and the number added below tells the two threads apart.
    std::string topic = topics[(start / thread_every) % std::size(topics)];
    topic += " (" + std::to_string(start) + ")";
    // This must stay the same index as for the name, so that an author keeps one address.
    std::string address =
        "user" + std::to_string((n * 5 + n / 7) % std::size(names)) + "@example.org";
    out += "From " + address + " " + date_text(seconds, "%a %b %e %H:%M:%S %Y") + "\n";
    out += "From: " + std::string(name) + " <" + address + ">\n";
    out += "Date: " + date_text(seconds, "%a, %d %b %Y %H:%M:%S +0000") + "\n";
    out += "Subject: " + std::string(parent < 0 ? "" : "Re: ") + topic + "\n";
    out += "Message-ID: <" + std::to_string(n) + "@busy.example.org>\n";
    if (parent >= 0) out += "In-Reply-To: <" + std::to_string(parent) + "@busy.example.org>\n";
    out += "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n";
    out += "Message " + std::to_string(n) + " of the month.\n\n";
  }
  return out;
}
