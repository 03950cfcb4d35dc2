/*
 * Builds a page that loads other pages in frames and judges each by script, then reads the
 * verdicts back from the dumped DOM. harness_html writes the marker and page list as script
 * constants, then the fixed script, then the frames; the script pairs the i-th list entry with the
 * i-th frame, so both must keep one order. The verdicts travel as text lines in the results
 * element, which the browser escapes when it prints the DOM and read_harness_report unescapes. The
 * line formats are therefore a contract between the script and that reader.
 */
#include "browser/frame_harness.h"

#include <sstream>

namespace {

// A JavaScript string literal of `text` (which holds no quote, backslash or
// line end: file names and words of the tests).
std::string js_string(const std::string& text) { return "\"" + text + "\""; }

// Needs the constants marker and pages declared before it in the same script element. An element
// recognised as the archive's own is skipped whole, attributes included, so the is_own_ functions
// must stay narrow. URLs are resolved by the browser's parser instead of being matched as text,
// which is how a javascript: address with a tab inside is still recognised; one that cannot be
// parsed counts as a problem. Words are sought in innerText, so text in comments or hidden
// elements does not count as shown. The load event waits for the frames, and the timer gives their
// own scripts time to act.
const char* const harness_script = R"js(
"use strict";
const url_attributes = ["href", "src", "action", "formaction", "data", "xlink:href",
  "background", "poster", "srcdoc", "codebase", "lowsrc", "dynsrc", "ping", "cite",
  "longdesc", "usemap", "manifest", "icon", "srcset"];
const safe_protocols = ["http:", "https:", "ftp:", "mailto:", "news:", "file:"];
const active_elements = ["script", "style", "iframe", "object", "embed", "applet", "frame",
  "frameset", "meta", "base", "link", "form", "input", "button", "select", "textarea",
  "svg", "math", "template", "noscript", "video", "audio", "source", "details", "marquee",
  "portal", "isindex"];

// The head of a themed page: its charset, viewport and description, its
// empty icon and the links to the archive's stylesheet and feeds. Nothing of a message can
// stand in the head, which the parser closes before the body.
function is_own_head_element(element, doc) {
  if (element.parentNode !== doc.head) return false;
  if (element.localName === "meta") return !element.hasAttribute("http-equiv");
  if (element.localName !== "link") return false;
  if (element.rel === "icon") return element.getAttribute("href") === "data:,";
  const own = ["corvane.css", "atom.xml"].some((file) => element.href.endsWith("/" + file)) ||
    /\/t\/[0-9]{4,}\.atom$/.test(element.href);
  return own && ["stylesheet", "alternate"].includes(element.rel);
}

// A quoted passage of a thread page folded by the archive: a <details> of
// class "quoted" straight in a message's <article> of <main>, and its
// summary. Mail cannot bring either: the passage filter keeps neither.
function is_own_details(element) {
  const details = element.localName === "details" ? element : element.parentNode;
  if (details.localName !== "details" || details.className !== "quoted") return false;
  const article = details.parentNode;
  if (article.localName !== "article" || article.parentNode.localName !== "main") return false;
  return element === details || (element.localName === "summary" && element === details.firstElementChild);
}

// The archive's own search field: a form straight in a navigation block
// of the page (no message stands there) that asks search.html by GET, and
// its word field and button.
function is_own_search_field(element, doc) {
  const form = element.localName === "form" ? element : element.parentNode;
  if (form.localName !== "form" || form.parentNode.localName !== "nav" ||
      form.parentNode.parentNode !== doc.body)
    return false;
  if (!form.action.endsWith("/search.html") || form.method !== "get") return false;
  if (element === form) return true;
  return element.localName === "input" &&
      ((element.type === "search" && element.name === "q") || element.type === "submit");
}

// The counts a group of index rows names for the stylesheet: the only
// style attribute of the archive's own, digits alone, on a list of <main>.
function is_own_group_style(element, attribute_name) {
  return attribute_name === "style" && element.localName === "ul" &&
    element.parentNode.localName === "main" && element.className.startsWith("messages by-") &&
    /^--rows:[0-9]+;--keys:[0-9]+$/.test(element.getAttribute("style"));
}

function problems_of(frame, file, words) {
  const problems = [];
  let doc;
  try {
    doc = frame.contentDocument;
  } catch (error) {
    return ["unreadable: " + error];
  }
  if (!doc || !doc.body) return ["no document"];
  const href = frame.contentWindow.location.href;
  if (!href.endsWith("/" + file)) problems.push("navigated to " + href);
  if (doc.title === marker) problems.push("marker in the title");
  for (const element of doc.getElementsByTagName("*")) {
    const name = element.localName;
    if (is_own_head_element(element, doc) || is_own_search_field(element, doc) ||
        is_own_details(element))
      continue;
    if (active_elements.includes(name) ||
        element.namespaceURI !== "http://www.w3.org/1999/xhtml")
      problems.push("element " + name);
    for (const attribute of element.attributes) {
      const attribute_name = attribute.name.toLowerCase();
      if (attribute_name.startsWith("on") ||
          (attribute_name === "style" && !is_own_group_style(element, attribute_name)))
        problems.push("attribute " + attribute_name + " on " + name);
      if (url_attributes.includes(attribute_name)) {
        let protocol = "unparsable:";
        try {
          protocol = new URL(attribute.value, doc.baseURI).protocol;
        } catch (error) {
        }
        if (!safe_protocols.includes(protocol))
          problems.push("url " + attribute_name + "=" + attribute.value + " on " + name);
      }
    }
  }
  const text = doc.body.innerText;
  for (const word of words)
    if (!text.includes(word)) problems.push("missing " + word);
  return problems;
}

function report() {
  const frames = document.getElementsByTagName("iframe");
  const lines = [];
  for (let i = 0; i < pages.length; ++i) {
    const [file, words] = pages[i];
    const problems = i < frames.length ? problems_of(frames[i], file, words) : ["no frame"];
    lines.push("RESULT " + file + " " + (problems.length ? problems.join(" | ") : "ok"));
  }
  lines.push("DONE " + pages.length);
  document.getElementById("results").textContent = lines.join("\n");
}

window.addEventListener("load", () => setTimeout(report, 1000));
)js";

// Undoes the escaping of <, > and & in serialized text; other references stay as they are. It
// works in one pass and never looks again at what it has written, so &amp;lt; gives &lt; and not
// <. Replacing one entity after another over the whole text could decode it twice.
std::string unescape_text(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 4, "&lt;") == 0) {
      out += '<';
      // Skips three of the four characters; the loop's own step skips the last.
      i += 3;
    } else if (text.compare(i, 4, "&gt;") == 0) {
      out += '>';
      i += 3;
    } else if (text.compare(i, 5, "&amp;") == 0) {
      out += '&';
      i += 4;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// File names and words go into the script, and file names into the src attributes too, without
// escaping, so they must be free of quotes. The results element starts as "not run", which holds
// no DONE line and so reads as an unfinished report if the script never gets to write.
std::string harness_html(const std::vector<harness_page>& pages, const std::string& marker) {
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>harness</title></head>\n"
      "<body>\n<pre id=\"results\">not run</pre>\n<script>\nconst marker = " +
      js_string(marker) + ";\nconst pages = [\n";
  for (const harness_page& page : pages) {
    html += "  [" + js_string(page.file) + ", [";
    for (std::size_t i = 0; i < page.words.size(); ++i)
      html += (i > 0 ? ", " : "") + js_string(page.words[i]);
    html += "]],\n";
  }
  html += "];\n";
  html += harness_script;
  html += "</script>\n";
  // The frames follow the script in the page, yet it finds them, because it looks them up only
  // after the load event.
  for (const harness_page& page : pages)
    html += "<iframe src=\"" + page.file + "\" width=\"800\" height=\"300\"></iframe>\n";
  html += "</body></html>\n";
  return html;
}

// Takes the first title and the first results element, which are the harness's own, as both stand
// ahead of the script and frames. Without a results element the report comes back with done false
// and no results, though the title may be set.
harness_report read_harness_report(const std::string& dom) {
  harness_report report;
  std::size_t title_start = dom.find("<title>");
  std::size_t title_end = dom.find("</title>");
  if (title_start != std::string::npos && title_end != std::string::npos && title_end > title_start)
    report.title = dom.substr(title_start + 7, title_end - title_start - 7);
  const std::string results_start = "<pre id=\"results\">";
  std::size_t start = dom.find(results_start);
  if (start == std::string::npos) return report;
  start += results_start.size();
  std::size_t end = dom.find("</pre>", start);
  // If the closing tag is missing, end is npos and the length is huge; substr clips it, so a dump
  // that was cut off is read as far as it goes.
  std::istringstream lines(unescape_text(dom.substr(start, end - start)));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.starts_with("RESULT ")) {
      std::string rest = line.substr(7);
      // The first blank ends the file name, so names must hold none, while the verdict may:
      // "a.html missing canary" maps a.html to "missing canary". If a file is listed twice, the
      // later verdict replaces the earlier.
      std::size_t blank = rest.find(' ');
      if (blank != std::string::npos)
        report.results[rest.substr(0, blank)] = rest.substr(blank + 1);
    }
    // The script puts this line last, after a verdict for every page. The count behind it is not
    // compared with anything here.
    if (line.starts_with("DONE ")) report.done = true;
  }
  return report;
}
