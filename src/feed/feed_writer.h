// The Atom feed of an archive (RFC 4287): the newest messages in the date
// index's order, newest first, in the file feed_file ("atom.xml").
//
// Every value is XML text (see append_xml_text) on one line, line ends
// written as "&#10;", so the feed keeps its line layout whatever the mail
// holds. Each entry is written as
//   <entry>
//   <id>mid:...</id>                        the message id, percent-encoded
//   <title type="text">subject</title>
//   <author><name>name</name><email>address</email></author>
//   <updated>1998-06-15T08:05:09Z</updated>
//   <link rel="alternate" type="text/html" href="0007.html"/>
//   <summary type="text">first lines</summary>   left out when empty
//   </entry>
// and update runs read the summaries of older entries back from that
// layout, since their bodies are not at hand then.
#ifndef CORVANE_FEED_FEED_WRITER_H
#define CORVANE_FEED_FEED_WRITER_H

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "store/store.h"

// The number of entries a feed holds at most.
constexpr std::size_t max_feed_entries = 50;

// The id of an entry: "mid:" and the message id without its angle brackets,
// percent-encoded (RFC 2392); for a message without an id, or one whose id
// an entry above it already took, `feed_id` + ":" + its page name.
// Example: ("<a b@x>", 7, "urn:corvane:devel") -> "mid:a%20b@x".
std::string entry_id(std::string_view msgid, std::int32_t number, std::string_view feed_id);

// The summary of a message's body: its first lines as the page shows them, header
// and quoted lines left out, joined by line ends, at most
// max_summary_lines lines and max_summary_bytes bytes (cut at a character).
constexpr std::size_t max_summary_lines = 6;
constexpr std::size_t max_summary_bytes = 500;
std::string body_summary(const message_entry& message);

// What a feed says of itself: its title, id, the page it stands for and
// its own name (`alternate` and `self` as links from the feed's folder),
// and the way from that folder to the pages (`up`: "" or "../"), and the
// date it is updated at (0: its first entry's).
struct feed_head {
  std::string title;
  std::string id;
  std::string alternate;
  std::string self;
  std::string up;
  std::int64_t updated = 0;
};

// One entry: the message, its fields and date number, its id (entry_id)
// and its summary as the feed holds it (escaped, see feed_summary), ""
// for none.
struct feed_entry {
  std::int32_t number = -1;
  const message_fields* fields = nullptr;
  std::int64_t seconds = 0;
  std::string id;
  std::string summary;
};

// The id of the feed of an archive labelled `label`: "urn:corvane:" and
// the label percent-encoded.
std::string archive_feed_id(const std::string& label);

// The summary of a message as an entry holds it: body_summary as XML text
// on one line.
std::string feed_summary(const message_entry& message);

// The summaries of the entries of the feed at `path` by the name of the
// page each links (a "../" in front left out), as the feed holds them;
// empty when it cannot be read.
std::map<std::string, std::string> read_old_summaries(const std::string& path);

// The whole text of a feed with `entries` in their order; it is updated
// at head.updated, else at the first entry's date (the run's now without
// entries).
std::string feed_text(const feed_head& head, std::span<const feed_entry> entries);

// Writes the feed of the store into `dir` and publishes it whole: an entry
// for each of the newest max_feed_entries messages but those removed on
// request. Messages
// numbered below `first_with_body` take their summaries from the feed that
// is there (none when it is missing or holds no entry for them); the others
// from their bodies. `label` names the feed.
// REQUIRES: the store is read; its sort orders are complete.
void write_feed(const std::string& dir, const std::string& label, std::int32_t first_with_body);

#endif
