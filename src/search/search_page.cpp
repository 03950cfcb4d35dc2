#include "search/search_page.h"

#include <fstream>
#include <iterator>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "archive_dir/page_names.h"
#include "page_format/page_lines.h"
#include "search/search_index.h"
#include "search/words.h"
#include "settings/settings.h"

namespace {

// The script's code after its tables. It only ever sets textContent and
// element properties; parts of the index are loaded as scripts that call
// cv_part, so they load from file:// as well as over HTTP.
constexpr const char* script_body = R"JS(
  var parts = {};
  var pending = {};
  window.cv_part = function (name, rows) { parts[name] = rows; };

  function load(name) {
    if (Object.prototype.hasOwnProperty.call(parts, name)) return Promise.resolve(parts[name]);
    if (pending[name]) return pending[name];
    pending[name] = new Promise(function (resolve) {
      var script = document.createElement("script");
      script.src = "search/" + name + ".js";
      script.onload = function () { resolve(parts[name] || []); };
      script.onerror = function () { parts[name] = []; resolve([]); };
      document.head.appendChild(script);
    });
    return pending[name];
  }

  function isWord(c) {
    var low = 0, high = WORD.length - 1;
    while (low <= high) {
      var mid = (low + high) >> 1;
      if (c < WORD[mid][0]) high = mid - 1;
      else if (c > WORD[mid][1]) low = mid + 1;
      else return true;
    }
    return false;
  }

  function fold(c) {
    for (var i = 0; i < FOLD.length; ++i) {
      var r = FOLD[i];
      if (c >= r[0] && c <= r[1] && (c - r[0]) % r[2] === 0) return c + r[3];
    }
    return c;
  }

  function words(text) {
    var out = [], current = "", length = 0;
    function finish() {
      if (length > MAX_WORD) out.tooLong = true;
      else if (length > 0) out.push(current);
      current = "";
      length = 0;
    }
    for (var ch of text) {
      var c = ch.codePointAt(0);
      if (c === 0x27 || c === 0x2019) continue;
      if (c >= 0xd800 && c <= 0xdfff) c = 0xfffd;
      if (!isWord(c)) { finish(); continue; }
      current += String.fromCodePoint(fold(c));
      ++length;
    }
    finish();
    return out;
  }

  function hex(bytes) {
    var out = "";
    for (var i = 0; i < bytes.length; ++i) out += (bytes[i] < 16 ? "0" : "") + bytes[i].toString(16);
    return out;
  }

  function bucketPart(term) {
    var bytes = new TextEncoder().encode(term), hash = 0x811c9dc5;
    for (var i = 0; i < bytes.length; ++i) hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;
    var name = (hash % BUCKETS).toString(16);
    while (name.length < 3) name = "0" + name;
    return "p-" + name;
  }

  function prefixPart(term) {
    return "w-" + hex(new TextEncoder().encode(Array.from(term).slice(0, 2).join("")));
  }

  function decode(text) {
    var values = text.split(","), out = [], seconds = 0, number = 0;
    for (var i = 0; i + 1 < values.length; i += 2) {
      if (i === 0) { seconds = Number(values[0]); number = Number(values[1]); }
      else { seconds -= Number(values[i]); number -= Number(values[i + 1]); }
      out.push([seconds, number]);
    }
    return out;
  }

  async function postingsOf(term) {
    var rows = await load(bucketPart(term));
    for (var i = 0; i < rows.length; ++i) if (rows[i][0] === term) return decode(rows[i][1]);
    return [];
  }

  async function termsFor(word, isLast) {
    if (!isLast || Array.from(word).length < 2) return [word];
    var terms = (await load(prefixPart(word))).filter(function (t) { return t.startsWith(word); });
    return terms.slice(0, MAX_PREFIX);
  }

  function newer(a, b) { return a[0] !== b[0] ? b[0] - a[0] : b[1] - a[1]; }

  // The messages holding every word, newest first.
  async function find(query) {
    var list = words(query), sets = [], smallest = null;
    if (list.tooLong) return [];  // a word the index cannot hold
    for (var i = 0; i < list.length; ++i) {
      var terms = await termsFor(list[i], i === list.length - 1), found = [];
      for (var t = 0; t < terms.length; ++t) found = found.concat(await postingsOf(terms[t]));
      var numbers = new Set(found.map(function (p) { return p[1]; }));
      sets.push(numbers);
      if (smallest === null || found.length < smallest.length) smallest = found;
    }
    if (smallest === null) return [];
    var seen = new Set(), hits = [];
    smallest.sort(newer);
    for (var k = 0; k < smallest.length; ++k) {
      var n = smallest[k][1];
      if (seen.has(n) || !sets.every(function (s) { return s.has(n); })) continue;
      seen.add(n);
      hits.push(n);
    }
    return hits;
  }

  function pageName(n) {
    var name = String(n);
    while (name.length < 4) name = "0" + name;
    return name + ".html";
  }

  async function rowOf(n) {
    var rows = await load("m-" + Math.floor(n / CHUNK));
    for (var i = 0; i < rows.length; ++i) if (rows[i][0] === n) return rows[i];
    return [n, "", "", ""];
  }

  function element(name, text) {
    var node = document.createElement(name);
    if (text !== undefined) node.textContent = text;
    return node;
  }

  var results = document.getElementById("results");
  var status = document.getElementById("status");
  var more = document.getElementById("more");
  var box = document.getElementById("q");
  var hits = [], shown = 0, run = 0;

  async function showMore(mine) {
    var end = Math.min(hits.length, shown + PAGE);
    for (var i = shown; i < end; ++i) {
      var row = await rowOf(hits[i]);
      if (mine !== run) return;
      var item = element("li"), link = element("a");
      link.href = pageName(hits[i]);
      link.appendChild(element("b", row[1]));
      item.appendChild(link);
      item.appendChild(document.createTextNode(" "));
      item.appendChild(element("i", row[2]));
      item.appendChild(document.createTextNode(" "));
      item.appendChild(element("small", row[3]));
      results.appendChild(item);
    }
    shown = end;
    more.hidden = shown >= hits.length;
  }

  async function search(query) {
    var mine = ++run;
    results.textContent = "";
    more.hidden = true;
    hits = [];
    shown = 0;
    var list = words(query);
    if (list.length === 0 && !list.tooLong) { status.textContent = ""; return; }
    status.textContent = "Searching...";
    var found = await find(query);
    if (mine !== run) return;
    hits = found;
    status.textContent = hits.length === 0 ? "No messages match \"" + query + "\"." :
        hits.length + (hits.length === 1 ? " message matches \"" : " messages match \"") + query + "\".";
    await showMore(mine);
  }

  document.getElementById("form").addEventListener("submit", function (event) {
    event.preventDefault();
    try { history.replaceState(null, "", "?q=" + encodeURIComponent(box.value)); } catch (e) {}
    search(box.value);
  });
  more.addEventListener("click", function () { showMore(run); });
  var asked = new URLSearchParams(location.search).get("q");
  if (asked !== null) {
    box.value = asked;
    search(asked);
  }
})();
)JS";

// Update runs leave the page and the script alone unless the label or the
// program changed them.
void publish_if_changed(const std::string& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.bad() && old == text) return;
  publish_file(path, text);
}

}  // namespace

std::string search_script() {
  std::string out = "// corvane's search: looks words up in the index parts beside this file.\n";
  out += "(function () {\n  \"use strict\";\n  var WORD = [";
  bool first = true;
  for (const code_range& range : word_ranges()) {
    out += first ? "" : ",";
    first = false;
    out += "[" + std::to_string(range.first) + "," + std::to_string(range.last) + "]";
  }
  out += "];\n  var FOLD = [";
  first = true;
  for (const fold_rule& rule : fold_rules()) {
    out += first ? "" : ",";
    first = false;
    out += "[" + std::to_string(rule.first) + "," + std::to_string(rule.last) + "," +
           std::to_string(rule.step) + "," + std::to_string(rule.shift) + "]";
  }
  out += "];\n";
  out += "  var MAX_WORD = " + std::to_string(max_word_length) + ", BUCKETS = " +
         std::to_string(term_buckets) + ", CHUNK = " + std::to_string(messages_per_chunk) +
         ", PAGE = " + std::to_string(page_size) + ", MAX_PREFIX = " +
         std::to_string(max_prefix_terms) + ";\n";
  out += script_body;
  return out;
}

std::string search_page(const std::string& label) {
  std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "script-src 'self'; form-action 'self'; base-uri 'none'\">\n";
  out += "<title>" + label + ": search</title>\n";
  out += std::string("<script src=\"") + search_folder + "/search.js\" defer></script>\n";
  out += "</head>\n<body>\n<h1>" + label + ": search</h1>\n";
  out += std::string("<form id=\"form\" action=\"") + search_page_file + "\" method=\"get\">\n";
  out += "<input id=\"q\" name=\"q\" type=\"search\" size=\"40\" autofocus>\n";
  out += "<input type=\"submit\" value=\"Search\">\n</form>\n";
  out += "<p id=\"status\"></p>\n<ul id=\"results\"></ul>\n";
  out += "<p><button id=\"more\" type=\"button\" hidden>More results</button></p>\n";
  out += "<ul>\n<li> <b>Messages sorted by:</b> ";
  const std::pair<const std::string&, const char*> links[] = {
      {settings.date_index_file, "date"},
      {settings.thread_index_file, "thread"},
      {settings.subject_index_file, "subject"},
      {settings.author_index_file, "author"}};
  for (const auto& [file, word] : links)
    out += "<a href=\"" + file + "#start\">[ " + word + " ]</a>";
  out += "\n</ul>\n";
  write_footer(out);
  out += "</body>\n</html>\n";
  return out;
}

void write_search_page(const std::string& dir, const std::string& label) {
  publish_if_changed(path_in_dir(path_in_dir(dir, search_folder), "search.js"), search_script());
  publish_if_changed(path_in_dir(dir, search_page_file), search_page(label));
}
