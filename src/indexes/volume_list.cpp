/*
 * Builds the front page of a volume archive as one string and publishes it under a fixed name. The
 * page runs from the head and links through one row per volume to the date range, count and
 * footer. Themed and plain output share the rows and texts and differ in the markup around them,
 * so each opening tag has its closing tag in a later branch on the same flag. The catalog is only
 * read, and the range is worked out from its volumes.
 */
#include "indexes/volume_list.h"

#include <algorithm>
#include <cstdio>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "archive_dir/page_names.h"
#include "dates/clock.h"
#include "dates/date_conversion.h"
#include "indexes/index_frame.h"
#include "mime/utf8_text.h"
#include "page_format/page_lines.h"
#include "page_format/themed_frame.h"
#include "settings/settings.h"
#include "archive_dir/shown_path.h"

namespace {

constexpr const char* volume_list_file = "index.html";

void append_volume_row(std::string& out, const volume_entry& volume, volume_period period) {
  // Only a count of 1 takes the singular, so an empty volume reads "(0 messages)".
  out += "<li> <b>" + volume_title(period, volume.name) + "</b> (" + std::to_string(volume.count) +
         (volume.count == 1 ? " message" : " messages") + "):";
  constexpr index_kind kinds[] = {index_kind::date, index_kind::thread, index_kind::subject,
                                  index_kind::author};
  for (index_kind kind : kinds) {
    // The link is relative to the list's own folder and relies on each volume's folder bearing the
    // volume's name.
    out += " <a href=\"" + volume.name + "/" + index_file(kind) + "\">[ ";
    out += index_word(kind);
    out += " ]</a>";
  }
  out += '\n';
}

// The whole archive's oldest and newest date numbers, as one date index of
// every message would show them.
void archive_range(const volume_catalog& catalog, std::int64_t& oldest, std::int64_t& newest) {
  oldest = 0;
  newest = 0;
  for (const volume_entry& v : catalog.volumes) {
    // An `oldest` of 0 means that no date has been taken yet, so the next volume's value replaces
    // it whatever it is: 500 and then 300 give 300. Without this test the starting 0 would stay
    // below every later date. With no volumes both ends remain 0.
    if (oldest == 0 || oldest > v.oldest) oldest = v.oldest;
    newest = std::max(newest, v.newest);
  }
}

// The start of a themed volume list up to its skip link.
void append_themed_list_start(std::string& out, const volume_catalog& catalog,
                              const std::string& label, const std::string& head_lines) {
  std::int64_t oldest = 0, newest = 0;
  archive_range(catalog, oldest, newest);
  std::string description =
      format_text("%s of %s in %s, from %s to %s.", counted(catalog.messages(), "message").c_str(),
                  label.c_str(), counted(catalog.volumes.size(), "volume").c_str(),
                  seconds_to_date(oldest).c_str(), seconds_to_date(newest).c_str());
  // "list" is the target of the skip link and must match the id of the <main> element that
  // volume_list_page opens after the navigation.
  append_themed_start(out, {declared_charset(), label, description, "", head_lines, "index volume-list",
                            "list", "Skip to the volumes"});
}

}  // namespace

std::string volume_list_page(const volume_catalog& catalog, volume_period period,
                             const std::string& label, const std::string& archives,
                             const std::string& about) {
  bool theme = themed();
  std::string out;
  // The byte-order mark counts as one only at the very start of the page, so it goes in before any
  // markup.
  if (settings.mime != 0) out += byte_order_mark;
  std::string feed_link;
  if (settings.feed != 0)
    feed_link = std::string("<link rel=\"alternate\" type=\"application/atom+xml\" href=\"") +
                feed_file + "\">\n";
  if (theme) {
    append_themed_list_start(out, catalog, label, feed_link);
    out += "<header>\n<h1 id=\"start\">" + label + "</h1>\n</header>\n";
    append_nav_start(out, "Archive");
    out += "<ul>\n";
  } else {
    out += "<title>" + label + "</title>\n" + feed_link;
    out += "<a name=\"start\"><h1>" + label + "</h1></a>\n<ul>\n";
  }
  if (about != "NONE") out += "<li> <b><a href=\"" + about + "\">About this archive</a></b>\n";
  if (settings.search != 0)
    out += std::string("<li> <b><a href=\"") + search_page_file + "\">[ search ]</a></b>\n";
  if (archives != "NONE")
    out += "<li> <b><a href=\"" + archives + "\">Other mail archives</a></b>\n";
  // Closes the list of links and opens the list of volumes; the themed branch also ends the
  // navigation block begun above.
  out += theme ? "</ul>\n</nav>\n<main id=\"list\">\n<ul class=\"volumes\">\n" : "</ul>\n<p>\n<ul>\n";
  std::vector<const volume_entry*> rows;
  // The rows point into the catalog, so they can be reordered without copying entries or changing
  // the caller's order.
  for (const volume_entry& v : catalog.volumes) rows.push_back(&v);
  if (settings.reverse != 0) {
    auto dated_end = std::find_if(rows.begin(), rows.end(), [](const volume_entry* v) {
      return v->name == undated_volume;
    });
    // Only the rows before the undated volume are turned round: 1997-03, 1997-04, undated becomes
    // 1997-04, 1997-03, undated. Without an undated volume, find_if gives the end and the whole
    // list is reversed.
    std::reverse(rows.begin(), dated_end);
  }
  for (const volume_entry* v : rows) append_volume_row(out, *v, period);
  std::int64_t oldest = 0, newest = 0;
  archive_range(catalog, oldest, newest);
  out += theme ? "</ul>\n<p class=\"range\">\n" : "</ul>\n<p>\n";
  out += "<b>Starting:</b> <i>" + seconds_to_date(oldest) + "</i><br>\n";
  out += "<b>Ending:</b> <i>" + seconds_to_date(newest) + "</i><br>\n";
  out += "<b>Messages:</b> " + std::to_string(catalog.messages());
  out += theme ? "<br>\n" : "\n<p>\n";
  out += "<b>Archived on:</b> <i>" + current_time_text() + "</i>";
  out += theme ? "\n</p>\n</main>\n" : "<p>\n";
  write_footer(out);
  if (theme) append_themed_end(out);
  return out;
}

void write_volume_list(const std::string& dir, const volume_catalog& catalog, volume_period period,
                       const std::string& label, const std::string& archives,
                       const std::string& about) {
  std::string path = path_in_dir(dir, volume_list_file);
  // Publishing comes before the progress line, so a run that ends here doesn't report the list.
  publish_file(path, volume_list_page(catalog, period, label, archives, about));
  if (settings.progress != 0) {
    std::printf("Writing volume list to \"%s\"...\n", shown_path(path).c_str());
    // Flushed at once, as stdout may be buffered when it isn't a terminal.
    std::fflush(stdout);
  }
}
