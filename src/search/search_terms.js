// corvane's search terms: how the search page splits and folds text into the
// words the index holds, the markers of field, id and date terms, and the
// index parts a term lies in, by the tables, bounds and hash of the indexer.
// It also reads a query into its terms and dates. The search script follows
// this one in the page and takes all of it from cv_terms.
var cv_terms = (function () {
  "use strict";
  var WORD = [[48,57],[65,90],[97,122],[170,170],[181,181],[186,186],[192,214],[216,246],[248,8191],[11264,11775],[11904,12287],[12352,65071],[65136,65278],[65296,65305],[65313,65338],[65345,65370],[65382,65519],[65536,126975],[131072,262143]];
  var FOLD = [[65,90,1,32],[192,214,1,32],[216,222,1,32],[256,303,2,1],[306,311,2,1],[313,328,2,1],[330,375,2,1],[376,376,1,-121],[377,382,2,1],[913,929,1,32],[931,939,1,32],[962,962,1,1],[1024,1039,1,80],[1040,1071,1,32]];
  var MAX_WORD = 40, BUCKETS = 4096, CHUNK = 10, PAGE = 100, MAX_PREFIX = 200;
  var MAX_ID = 79, DAY = 86400, FIELDS = {from: "f:", subject: "s:"}, ID = "i:", EVERY = "d:";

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

  function hashOf(term) {
    var bytes = new TextEncoder().encode(term), hash = 0x811c9dc5;
    for (var i = 0; i < bytes.length; ++i) hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;
    return hash;
  }

  // Ids have buckets of their own.
  function bucketPart(term) {
    var name = (hashOf(term) % BUCKETS).toString(16);
    while (name.length < 3) name = "0" + name;
    return (term.startsWith(ID) ? "i-" : "p-") + name;
  }

  function pagePart(term, page) {
    var name = hashOf(term).toString(16);
    while (name.length < 8) name = "0" + name;
    return "t-" + name + "-" + page;
  }

  // The length of the field marker a term starts with, 0 for a word.
  function markerOf(term) { return /^[fs]:/.test(term) ? 2 : 0; }

  function prefixPart(term) {
    var head = Array.from(term).slice(0, markerOf(term) + 2).join("");
    return "w-" + hex(new TextEncoder().encode(head));
  }

  // The term of a Message-ID given with or without its angle brackets,
  // cut to the bytes the index keeps of it; null for an empty one.
  function idTerm(text) {
    var id = text.replace(/^\s*</, "").replace(/>\s*$/, "");
    if (id === "") return null;
    var bytes = new TextEncoder().encode(id).slice(0, MAX_ID);
    return ID + new TextDecoder().decode(bytes);
  }

  // An id term as a reader writes the id.
  function shownId(term) { return "<" + term.slice(ID.length) + ">"; }

  // The date number of the first second of a day "YYYY-MM-DD", or null
  // when it names no day. Date numbers count wall-clock seconds from 31
  // December 1969, a day before the epoch of the script's clock.
  function dayOf(text) {
    var m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
    if (!m) return null;
    var y = Number(m[1]), mo = Number(m[2]), d = Number(m[3]), time = Date.UTC(y, mo - 1, d);
    var day = new Date(time);
    if (day.getUTCFullYear() !== y || day.getUTCMonth() !== mo - 1 || day.getUTCDate() !== d) return null;
    return time / 1000 + DAY;
  }

  // A query read: its terms (words, field words "f:word" and "s:word",
  // ids "i:id"), the dates it keeps to (messages from `after` on and
  // before `before`, null where open), whether it holds a term the index
  // cannot hold or a date that is none (`bad`), and, when it is an id
  // alone, the id as shown (`lone`, else null).
  function parse(query) {
    var out = {terms: [], after: null, before: null, bad: false, lone: null};
    var tokens = query.split(/\s+/).filter(function (t) { return t !== ""; });
    tokens.forEach(function (token) {
      var m = /^(from|subject|after|before|id):(.*)$/i.exec(token);
      var field = m ? m[1].toLowerCase() : "";
      if (field === "id") {
        var id = idTerm(m[2]);
        if (id === null) out.bad = true;
        else out.terms.push(id);
      } else if (field === "after" || field === "before") {
        var day = dayOf(m[2]);
        if (day === null) out.bad = true;
        else if (field === "after") out.after = out.after === null ? day : Math.max(out.after, day);
        else out.before = out.before === null ? day : Math.min(out.before, day);
      } else {
        var list = words(m ? m[2] : token);
        if (list.tooLong) out.bad = true;
        list.forEach(function (word) { out.terms.push((m ? FIELDS[field] : "") + word); });
      }
    });
    var lone = tokens.length === 1 && out.terms.length === 1 && out.terms[0].startsWith(ID);
    out.lone = lone ? shownId(out.terms[0]) : null;
    return out;
  }

  // True when the query asks for something: a term or a date.
  function asks(parsed) {
    return parsed.bad || parsed.terms.length > 0 || parsed.after !== null || parsed.before !== null;
  }

  return {
    CHUNK: CHUNK, PAGE: PAGE, MAX_PREFIX: MAX_PREFIX, MAX_ID: MAX_ID, DAY: DAY,
    FIELDS: FIELDS, ID: ID, EVERY: EVERY,
    isWord: isWord, fold: fold, words: words, bucketPart: bucketPart,
    pagePart: pagePart, markerOf: markerOf, prefixPart: prefixPart,
    idTerm: idTerm, shownId: shownId, parse: parse, asks: asks
  };
})();
