/*
 * Builds a page that drives search frames by script, and parses the text this script leaves in a
 * DOM dump. The two halves share one line format, so a change to the tabs or to DONE must be made
 * in both. The script writes its lines three seconds after the load event; a dump taken sooner
 * does not hold them.
 */
#include "browser/search_frames.h"

#include <algorithm>

#include "page_format/escape.h"

std::string search_harness(const std::string& dir, const std::vector<std::string>& queries,
                    const std::vector<int>& press_more) {
  std::string page = "<!DOCTYPE html>\n<title>harness</title>\n";
  for (const std::string& query : queries)
    page += "<iframe src=\"" + dir + "/search.html" + (query.starts_with("?") ? "" : "?q=") + query +
            "\"></iframe>\n";
  page += "<script>\nvar press = [";
  // Frames 0 and 2 give "[0,2,]"; JavaScript ignores the trailing comma, and an empty list gives
  // "[]".
  for (int frame : press_more) page += std::to_string(frame) + ",";
  page += R"(];
</script>
<pre id="out"></pre>
<script>
window.addEventListener("load", function () {
  setTimeout(function () {
    var frames = document.getElementsByTagName("iframe");
    for (var i = 0; i < press.length; ++i) frames[press[i]].contentDocument.getElementById("more").click();
  }, 1000);
  setTimeout(function () {
    var frames = document.getElementsByTagName("iframe"), lines = [];
    for (var i = 0; i < frames.length; ++i) {
      var d = frames[i].contentDocument, line = i + "\t";
      if (d && !d.getElementById("status")) {
        lines.push(line + "at " + frames[i].contentWindow.location.pathname.split("/").pop());
        continue;
      }
      if (!d) { lines.push(line + "unreadable"); continue; }
      line += d.getElementById("status").innerHTML + " |";
      var links = d.querySelectorAll("#results a");
      for (var k = 0; k < links.length; ++k) line += " " + links[k].getAttribute("href");
      lines.push(line + "\t" + d.getElementById("results").innerHTML);
    }
    lines.push("DONE");
    document.getElementById("out").textContent = lines.join("\n");
  }, 3000);
});
</script>
)";
  return page;
}

std::vector<frame_outcome> read_search_outcomes(const std::string& dom) {
  std::size_t start = dom.find("<pre id=\"out\">");
  std::size_t end = dom.find("</pre>", start);
  if (start == std::string::npos || end == std::string::npos) return {};
  start += 15;
  // The dump escapes the text, so row markup arrives as "&lt;li&gt;" and cannot end the <pre>
  // early.
  std::string text = unescape_html(dom.substr(start, end - start));
  std::vector<frame_outcome> outcomes;
  std::size_t at = 0;
  while (at < text.size()) {
    // The minimum turns "not found" into the text's end, so a last line without a newline still
    // ends the loop.
    std::size_t line_end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, line_end - at);
    at = line_end + 1;
    if (line == "DONE") break;
    std::size_t first_tab = line.find('\t'), second_tab = line.find('\t', first_tab + 1);
    // A frame that left the search page has one tab: "1\tat 0001.html" gives the outcome "at
    // 0001.html" and empty rows.
    if (second_tab == std::string::npos) second_tab = line.size();
    outcomes.push_back({line.substr(first_tab + 1, second_tab - first_tab - 1),
                        second_tab < line.size() ? line.substr(second_tab + 1) : ""});
  }
  return outcomes;
}
