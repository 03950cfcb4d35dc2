// corvane's search excerpts: the search page loads this file only when the
// archive is served over HTTP, where it may fetch the pages of its results.
// Each result row, as it is shown, gets the first lines of its
// message's text that hold a word of the query (quoted lines left out),
// about LENGTH characters, with those words in <mark> elements. Every
// piece of text goes in as a text node, never as markup.
cv_part("excerpts", (function () {
  "use strict";
  var LENGTH = 200, LEAD = 40;
  // A quoted line, as the pages mark them: its first non-blank character
  // is ">", "|" or "]".
  var QUOTED = /^\s*[>|\]]/;
  var FIELD = /^(from|subject|after|before|id):/i;
  var HEADER = /^[\w-]+: /;
  var BLOCKS = /^(p|div|pre|li|tr|h[1-6]|ul|ol|table|hr|dd|dt)$/;

  // The words an excerpt marks: the bare words of the query, folded, and
  // the last one as a prefix when the query ends with it, as the search
  // takes them.
  function queryWords(query, tools) {
    var tokens = query.split(/\s+/).filter(function (t) { return t !== ""; }), list = [];
    tokens.forEach(function (token) {
      if (!FIELD.test(token)) list = list.concat(tools.words(token));
    });
    var last = tokens.length > 0 && !FIELD.test(tokens[tokens.length - 1]) && list.length > 0 ?
        list[list.length - 1] : null;
    return {set: new Set(list), prefix: last !== null && Array.from(last).length >= 2 ? last : null};
  }

  function matches(word, wanted) {
    return wanted.set.has(word) || (wanted.prefix !== null && word.startsWith(wanted.prefix));
  }

  // The words of `line` that the query names, as [start, end) offsets,
  // cut and folded as the search cuts and folds words.
  function marked(line, wanted, tools) {
    var out = [], start = -1, end = 0, word = "", at = 0;
    function finish() {
      if (start >= 0 && matches(word, wanted)) out.push([start, end]);
      start = -1;
      word = "";
    }
    for (var ch of line) {
      var c = ch.codePointAt(0);
      if (c === 0x27 || c === 0x2019) { at += ch.length; continue; }
      if (c >= 0xd800 && c <= 0xdfff) c = 0xfffd;
      if (!tools.isWord(c)) {
        finish();
      } else {
        if (start < 0) start = at;
        word += String.fromCodePoint(tools.fold(c));
        end = at + ch.length;
      }
      at += ch.length;
    }
    finish();
    return out;
  }

  // The header lines a page shows first in a block of their own.
  function isHeaderBlock(node) {
    return node.localName === "pre" && node.textContent.trim().split("\n").every(function (line) {
      return HEADER.test(line);
    });
  }

  // The text between the page's body markers, a line per line of the page
  // (at <br> and at blocks), without the header lines it shows first and
  // without HTML quotes (<blockquote>).
  function shownText(doc) {
    var walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT |
                                      NodeFilter.SHOW_COMMENT);
    var text = "", inside = false, first = true, headers = null, node;
    while ((node = walker.nextNode())) {
      if (node.nodeType === Node.COMMENT_NODE) {
        var marker = node.data.trim();
        if (marker === "body=\"start\"") inside = true;
        else if (marker === "body=\"end\"") break;
      } else if (!inside) {
        continue;
      } else if (node.nodeType === Node.TEXT_NODE) {
        var parent = node.parentNode;
        if (!parent.closest("blockquote") && (headers === null || !headers.contains(parent)))
          text += node.data;
      } else {
        if (first && isHeaderBlock(node)) headers = node;
        first = false;
        if (node.localName === "br" || BLOCKS.test(node.localName)) text += "\n";
      }
    }
    return text;
  }

  // The pieces of the excerpt: per line that holds a marked word, the
  // line, the part of it shown [from, to) and its marked words.
  function pieces(text, wanted, tools) {
    var out = [], left = LENGTH, lines = text.split("\n");
    for (var i = 0; i < lines.length && left > 0; ++i) {
      if (lines[i] === "-- ") break;  // the signature
      if (QUOTED.test(lines[i])) continue;
      var line = lines[i].replace(/\s+/g, " ").trim();
      var words = marked(line, wanted, tools);
      if (words.length === 0) continue;
      var from = 0, to = line.length;
      if (to > left) {
        // Cut at blanks: from a little before the first marked word, as
        // far as the characters left allow.
        from = Math.max(0, Math.min(words[0][0] - LEAD, line.length - left));
        to = from + left;
        if (from > 0) from = Math.min(line.indexOf(" ", from) + 1, words[0][0]);
        var blank = line.lastIndexOf(" ", to);
        if (to < line.length && blank > words[0][1]) to = blank;
      }
      out.push({line: line, from: from, to: to, words: words});
      left -= to - from;
    }
    return out;
  }

  // The excerpt element of `list` (as pieces gives it), built of text
  // nodes and <mark> elements; "..." stands where a line was cut and
  // between lines.
  function excerptNode(list) {
    var node = document.createElement("p");
    node.className = "excerpt";
    function text(t) { if (t !== "") node.appendChild(document.createTextNode(t)); }
    list.forEach(function (piece, i) {
      if (i > 0 || piece.from > 0) text(i > 0 ? " ... " : "...");
      var at = piece.from;
      piece.words.forEach(function (w) {
        var start = Math.max(w[0], at), end = Math.min(w[1], piece.to);
        if (start >= end) return;
        text(piece.line.slice(at, start));
        var mark = document.createElement("mark");
        mark.textContent = piece.line.slice(start, end);
        node.appendChild(mark);
        at = end;
      });
      text(piece.line.slice(at, piece.to));
      if (piece.to < piece.line.length) text("...");
    });
    return node;
  }

  // The page's text read in the character set it declares (UTF-8 when
  // it declares none).
  function decoded(bytes) {
    var head = new TextDecoder("windows-1252").decode(bytes.slice(0, 2048));
    var declared = /charset=["']?([\w.:-]+)/i.exec(head);
    try {
      return new TextDecoder(declared ? declared[1] : "utf-8").decode(bytes);
    } catch (e) {
      return new TextDecoder("utf-8").decode(bytes);
    }
  }

  async function fill(item, href, query, tools) {
    try {
      var response = await fetch(href);
      if (!response.ok) return;
      var text = decoded(new Uint8Array(await response.arrayBuffer()));
      var doc = new DOMParser().parseFromString(text, "text/html");
      var list = pieces(shownText(doc), queryWords(query, tools), tools);
      if (list.length > 0) item.appendChild(excerptNode(list));
    } catch (e) {
      // A page that cannot be read leaves its row as it is.
    }
  }

  // Gives the row `item`, linked to the page `href`, the excerpt of that
  // page for `query`. `tools` holds the search's own words(text),
  // isWord(code point) and fold(code point).
  return fill;
})());
