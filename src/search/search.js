// corvane's search: looks words up in the index parts beside this file.
// The words, terms and part names come from cv_terms, the script that
// stands before this one in the page.
(function () {
  "use strict";
  var shared = cv_terms;
  var CHUNK = shared.CHUNK, PAGE = shared.PAGE, MAX_PREFIX = shared.MAX_PREFIX;
  var ID = shared.ID, EVERY = shared.EVERY;
  var isWord = shared.isWord, fold = shared.fold, words = shared.words;
  var bucketPart = shared.bucketPart, pagePart = shared.pagePart;
  var markerOf = shared.markerOf, prefixPart = shared.prefixPart;
  var idTerm = shared.idTerm, shownId = shared.shownId, parse = shared.parse, asks = shared.asks;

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

  // Postings as [date number, message number], newest first.
  function decode(text) {
    var values = text.split(","), out = [], seconds = 0, number = 0;
    for (var i = 0; i + 1 < values.length; i += 2) {
      if (i === 0) { seconds = Number(values[0]); number = Number(values[1]); }
      else { seconds -= Number(values[i]); number -= Number(values[i + 1]); }
      out.push([seconds, number]);
    }
    return out;
  }

  function newer(a, b) { return a[0] !== b[0] ? b[0] - a[0] : b[1] - a[1]; }
  function before(a, b) { return newer(a, b) < 0; }
  function same(a, b) { return a !== null && b !== null && newer(a, b) === 0; }

  // The postings of one term, newest first, read through a position. Part
  // 0 is the term's row; part s > 0 is the page that starts with
  // heads[s - 1], loaded only once a posting after its head is needed.
  // Moving the position gives null when it is done at once, or a promise
  // when it had to load a page first, so that the search runs without
  // waiting while the postings it needs are at hand.
  function Term(term, row) {
    this.term = term;
    this.heads = row.length > 2 ? decode(row[2]) : [];
    this.parts = [decode(row[1])];
    this.part = 0;
    this.at = 0;
  }

  Term.prototype.size = function () { return this.heads.length * 1e9 + this.parts[0].length; };

  Term.prototype.load = async function (s) {
    var rows = await load(pagePart(this.term, this.heads[s - 1][1])), found = [];
    for (var i = 0; i < rows.length; ++i) if (rows[i][0] === this.term) found = decode(rows[i][1]);
    this.parts[s] = found;
  };

  // Runs `move` again once part s is loaded.
  Term.prototype.after = function (s, move) {
    var self = this;
    return this.load(s).then(function () { return move.call(self); });
  };

  // The posting at the position, or null past the last one.
  Term.prototype.head = function () {
    while (this.part <= this.heads.length) {
      var list = this.parts[this.part];
      if (!list) return this.heads[this.part - 1];
      if (this.at < list.length) return list[this.at];
      ++this.part;
      this.at = 0;
    }
    return null;
  };

  // Moves on to the first posting that does not come before `key`,
  // skipping the pages that lie wholly before it unloaded.
  Term.prototype.seek = function (key) {
    while (this.part < this.heads.length && before(this.heads[this.part], key)) {
      ++this.part;
      this.at = 0;
    }
    if (this.part > this.heads.length) return null;
    var list = this.parts[this.part];
    if (!list) {
      if (!before(this.heads[this.part - 1], key)) return null;
      return this.after(this.part, function () { return this.seek(key); });
    }
    while (this.at < list.length && before(list[this.at], key)) ++this.at;
    if (this.at >= list.length) { ++this.part; this.at = 0; }
    return null;
  };

  Term.prototype.step = function () {
    var list = this.parts[this.part];
    if (!list) return this.after(this.part, this.step);
    if (++this.at >= list.length) { ++this.part; this.at = 0; }
    return null;
  };

  async function termOf(term) {
    var rows = await load(bucketPart(term));
    for (var i = 0; i < rows.length; ++i) if (rows[i][0] === term) return new Term(term, rows[i]);
    return null;
  }

  // Null, or a promise of all the promises in `waits`.
  function whenAll(waits) {
    waits = waits.filter(function (w) { return w !== null; });
    return waits.length === 0 ? null : Promise.all(waits);
  }

  // The messages holding any of the terms a query word stands for, newest
  // first, each once; moved as a Term is.
  function Word(terms) { this.terms = terms; }

  Word.prototype.size = function () {
    return this.terms.reduce(function (sum, t) { return sum + t.size(); }, 0);
  };

  Word.prototype.head = function () {
    var best = null;
    for (var i = 0; i < this.terms.length; ++i) {
      var head = this.terms[i].head();
      if (head !== null && (best === null || before(head, best))) best = head;
    }
    return best;
  };

  Word.prototype.seek = function (key) {
    return whenAll(this.terms.map(function (t) { return t.seek(key); }));
  };

  Word.prototype.step = function () {
    var key = this.head();
    return whenAll(this.terms.map(function (t) { return same(t.head(), key) ? t.step() : null; }));
  };

  // The newest posting in the rows of all `terms`, or null. The rows hold
  // the newest postings of each term, so it is the newest message holding
  // them all when there is one; no page is loaded to look further.
  function newestInAll(terms) {
    var others = terms.slice(1).map(function (t) {
      return new Set(t.parts[0].map(function (posting) { return posting[1]; }));
    });
    var first = terms[0].parts[0];
    for (var i = 0; i < first.length; ++i) {
      var n = first[i][1];
      if (others.every(function (held) { return held.has(n); })) return first[i];
    }
    return null;
  }

  async function termsFor(word, isLast) {
    if (!isLast || Array.from(word).length - markerOf(word) < 2) return [word];
    var terms = (await load(prefixPart(word))).filter(function (t) { return t.startsWith(word); });
    return terms.slice(0, MAX_PREFIX);
  }

  // The words of a query, rarest first; null when no message can hold
  // them all. A query of dates alone reads the term every message holds.
  async function open(parsed) {
    if (parsed.bad) return null;
    var list = parsed.terms.length > 0 ? parsed.terms : [EVERY];
    var lastWord = -1;
    list.forEach(function (term, i) { if (!term.startsWith(ID) && term !== EVERY) lastWord = i; });
    // Each word is most likely a term itself: its bucket loads while the
    // word list of a prefix does.
    list.forEach(function (word) { load(bucketPart(word)); });
    // The first hit is most often the newest message that holds every
    // word as a term of its own: the rows file of that message loads while
    // the other terms the last word is a prefix of do.
    Promise.all(list.map(termOf)).then(function (terms) {
      if (parsed.after !== null || parsed.before !== null) return;
      if (terms.some(function (t) { return t === null; })) return;
      var guess = terms.length === 1 ? terms[0].head() : newestInAll(terms);
      if (guess !== null) load(chunkPart(guess[1]));
    });
    var found = await Promise.all(list.map(async function (word, i) {
      var terms = await termsFor(word, i === lastWord);
      var held = (await Promise.all(terms.map(termOf))).filter(function (t) { return t !== null; });
      return held.length === 0 ? null : new Word(held);
    }));
    if (found.some(function (w) { return w === null; })) return null;
    return found.sort(function (a, b) { return a.size() - b.size(); });
  }

  // The next message holding every word within the query's dates, newest
  // first, or null after the last one. Postings newer than the range are
  // skipped by a seek, which loads none of the pages wholly before it.
  async function nextHit(list, range) {
    var key = list[0].head();
    while (key !== null) {
      if (range.before !== null && key[0] >= range.before) key = [range.before - 1, Infinity];
      if (range.after !== null && key[0] < range.after) return null;
      var agreed = true;
      for (var i = 0; i < list.length && agreed; ++i) {
        var wait = list[i].seek(key);
        if (wait !== null) await wait;
        var head = list[i].head();
        if (head === null) return null;
        if (!same(head, key)) { key = head; agreed = false; }
      }
      if (agreed) {
        for (var k = 0; k < list.length; ++k) {
          var stepped = list[k].step();
          if (stepped !== null) await stepped;
        }
        return key[1];
      }
    }
    return null;
  }

  function pageName(n) {
    var name = String(n);
    while (name.length < 4) name = "0" + name;
    return name + ".html";
  }

  function chunkPart(n) { return "m-" + Math.floor(n / CHUNK); }

  async function rowOf(n) {
    var rows = await load(chunkPart(n));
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
  // The words of the current query, the hits found so far (one more than
  // shown when there are more), whether that is all of them, the query's
  // text and how many rows are shown.
  var source = null, range = null, hits = [], done = true, asked = "", shown = 0, run = 0;
  var lone = null;

  // Finds hits until there are `count` or no more, telling `found` the
  // index of each as soon as it is found.
  async function collect(count, mine, found) {
    while (!done && hits.length < count) {
      var hit = await nextHit(source, range);
      if (mine !== run) return;
      if (hit === null) {
        done = true;
      } else {
        hits.push(hit);
        found(hits.length - 1);
      }
    }
  }

  function statusText() {
    var quoted = "\"" + asked + "\".";
    if (!done) return "More than " + shown + " messages match " + quoted;
    if (hits.length === 0 && lone !== null)
      return "No message in this archive has the Message-ID \"" + lone + "\".";
    if (hits.length === 0) return "No messages match " + quoted;
    return hits.length + (hits.length === 1 ? " message matches " : " messages match ") + quoted;
  }

  function showRow(n, row) {
    var item = element("li"), link = element("a");
    link.href = pageName(n);
    link.appendChild(element("b", row[1]));
    item.appendChild(link);
    item.appendChild(document.createTextNode(" "));
    item.appendChild(element("i", row[2]));
    item.appendChild(document.createTextNode(" "));
    item.appendChild(element("small", row[3]));
    results.appendChild(item);
    addExcerpt(item, link.href);
  }

  // Over HTTP a row gets an excerpt of its page (search/excerpts.js, loaded
  // with the first row); from file:// a page cannot read another one, and
  // rows show as they are.
  function addExcerpt(item, href) {
    if (!/^https?:$/.test(location.protocol)) return;
    var query = asked, tools = {words: words, isWord: isWord, fold: fold};
    load("excerpts").then(function (add) { if (typeof add === "function") add(item, href, query, tools); });
  }

  // Shows the next PAGE hits. Each row shows as soon as its hit is found
  // and its row and the rows before it are loaded, so the first results
  // show while the search goes on; the status line follows at the end.
  async function showMore(mine) {
    var end = shown + PAGE, showing = Promise.resolve();
    function found(i) {
      if (i >= end) return;
      var n = hits[i], row = rowOf(n);
      showing = showing.then(function () { return row; }).then(function (r) {
        if (mine === run) showRow(n, r);
      });
    }
    for (var i = shown; i < Math.min(hits.length, end); ++i) found(i);
    await collect(end + 1, mine, found);
    await showing;
    if (mine !== run) return;
    shown = Math.min(hits.length, end);
    status.textContent = statusText();
    more.hidden = shown >= hits.length;
  }

  async function search(query) {
    var mine = ++run;
    results.textContent = "";
    more.hidden = true;
    source = null;
    hits = [];
    done = true;
    asked = query;
    shown = 0;
    var parsed = parse(query);
    if (!asks(parsed)) { status.textContent = ""; return; }
    status.textContent = "Searching...";
    var found = await open(parsed);
    if (mine !== run) return;
    source = found;
    range = parsed;
    lone = parsed.lone;
    done = source === null;
    await showMore(mine);
  }

  document.getElementById("form").addEventListener("submit", function (event) {
    event.preventDefault();
    try { history.replaceState(null, "", "?q=" + encodeURIComponent(box.value)); } catch (e) {}
    search(box.value);
  });
  more.addEventListener("click", function () {
    more.hidden = true;
    showMore(run);
  });
  // search.html?id=ID goes to the page of the message with that id in
  // place of this one, so that going back skips it. The id is read
  // without taking "+" for a blank, as ids may hold one.
  async function goToId(text) {
    var mine = ++run, term = idTerm(text);
    lone = shownId(term);
    hits = [];
    done = true;
    status.textContent = "Searching...";
    var held = await termOf(term);
    if (mine !== run) return;
    if (held === null) { status.textContent = statusText(); return; }
    var postings = held.parts[0];
    location.replace(pageName(postings[postings.length - 1][1]));
  }

  var given = new URLSearchParams(location.search).get("q");
  var id = /(?:^|[?&])id=([^&]*)/.exec(location.search), idText = null;
  if (id) try { idText = decodeURIComponent(id[1]); } catch (e) {}
  if (idText !== null && idTerm(idText) !== null) {
    goToId(idText);
  } else if (given !== null) {
    box.value = given;
    search(given);
  }
})();
