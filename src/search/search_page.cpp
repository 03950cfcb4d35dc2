#include "search/search_page.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "archive_dir/page_names.h"
#include "page_format/page_lines.h"
#include "page_format/themed_frame.h"
#include "search/search_index.h"
#include "search/words.h"
#include "embedded/excerpts_script_text.h"
#include "embedded/search_script_text.h"
#include "settings/settings.h"

namespace {

// Update runs leave the page and the script alone unless the label or the
// program changed them.
void publish_if_changed(const std::string& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.bad() && old == text) return;
  publish_file(path, text);
}

}  // namespace

std::string search_script() { return std::string(search_script_text); }

std::string search_page(const std::string& label) {
  bool theme = themed();
  // The script stands in the page, so that no request for it comes
  // before the first index parts; the policy lets that one script run,
  // and scripts of the archive's own site (the index parts). A themed
  // page also takes the archive's stylesheet, and lets tools that read the
  // page fetch from its site (a page audit reads robots.txt so).
  std::string script = search_script();
  std::string policy = "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                       "script-src 'self' 'sha256-" +
                       std::string(search_script_text_sha256) + "';" +
                       (theme ? " style-src 'self';" : "") + " connect-src 'self';" +
                       " form-action 'self'; base-uri 'none'\">\n";
  std::string title = label + ": search";
  std::string out;
  if (theme) {
    // The page's own text is ASCII and its script writes every result as
    // text, so it is UTF-8 whatever the mailbox's bytes are.
    append_themed_start(out, {"utf-8", title, "Search the messages of " + label + ".", "", policy,
                              "search", "search", "Skip to the search"});
    out += "<header>\n<h1>" + title + "</h1>\n</header>\n<main id=\"search\">\n";
  } else {
    out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n" + policy;
    out += "<title>" + title + "</title>\n";
    out += "</head>\n<body>\n<h1>" + title + "</h1>\n";
  }
  out += std::string("<form id=\"form\" action=\"") + search_page_file + "\" method=\"get\"";
  out += theme ? " role=\"search\">\n<label for=\"q\">Words to find</label>\n" : ">\n";
  out += "<input id=\"q\" name=\"q\" type=\"search\" size=\"40\" autofocus>\n";
  out += "<input type=\"submit\" value=\"Search\">\n</form>\n";
  out += theme ? "<p id=\"status\" role=\"status\"></p>\n" : "<p id=\"status\"></p>\n";
  out += "<ul id=\"results\"></ul>\n";
  out += "<p><button id=\"more\" type=\"button\" hidden>More results</button></p>\n";
  if (theme) {
    out += "</main>\n";
    append_nav_start(out, "Indexes");
  }
  out += "<ul>\n";
  if (settings.volume != "0") {
    // A volume archive's indexes are in the folders its volume list links.
    out += "<li> <b><a href=\"index.html\">All volumes</a></b>\n";
  } else {
    out += "<li> <b>Messages sorted by:</b> ";
    const std::pair<const std::string&, const char*> links[] = {
        {settings.date_index_file, "date"},
        {settings.thread_index_file, "thread"},
        {settings.subject_index_file, "subject"},
        {settings.author_index_file, "author"}};
    for (const auto& [file, word] : links)
      out += "<a href=\"" + file + "#start\">[ " + word + " ]</a>";
    out += "\n";
  }
  out += "</ul>\n";
  if (theme) out += "</nav>\n";
  write_footer(out);
  out += "<script>" + script + "</script>\n";
  out += "</body>\n</html>\n";
  return out;
}

void write_search_page(const std::string& dir, const std::string& label) {
  publish_if_changed(path_in_dir(dir, search_page_file), search_page(label));
  publish_if_changed(path_in_dir(path_in_dir(dir, search_folder), excerpts_file),
                     std::string(excerpts_script_text));
  // Earlier versions kept the script in a file of its own.
  ::unlink(path_in_dir(path_in_dir(dir, search_folder), "search.js").c_str());
}
