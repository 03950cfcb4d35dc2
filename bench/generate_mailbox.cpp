// Writes a realistic, deterministic Unix mailbox of a discussion list to
// standard output: threads with In-Reply-To and "Re:" subjects, the four
// forms of From: lines, quoting, signatures, URLs and addresses, short and
// long bodies, dates from 1990 to 2030 and a few very long lines.
//
// Usage: generate_mailbox MESSAGES SEED [mime] [month YYYY-MM] > mbox
// With "mime", the messages are modern mail as a list gets it: before 2010
// two in five (quoted-printable Latin-1, base64 UTF-8 or text-and-HTML
// alternatives, one in ten with an attachment); since 2010 nearly all,
// with list and DKIM headers, mostly text-and-HTML alternatives in
// quoted-printable UTF-8, some HTML only, some signed, forwarding a
// message, with an attachment of a few hundred KB or a patch, or with the
// list's footer as a part of its own (see bench/run); two in five with
// an encoded-word subject.
// With "month", every message is dated within the first 30 days of that
// month, as a busy list fills one volume.
// The same arguments always give the same bytes, on every platform.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// splitmix64: small, fast and the same everywhere (the standard library's
// distributions are not).
struct random_source {
  // Holds the seed at first, and next() moves it on by one fixed step. below, chance and pick each
  // cost exactly one call of next(), so adding, dropping or reordering a draw anywhere changes the
  // values that later draws get.
  std::uint64_t state;
  std::uint64_t next() {
    // The step is odd and the addition wraps at 64 bits, so the state runs through all 2^64 values
    // before it repeats. The two multiply rounds then mix the high bits into the low ones, which
    // below() depends on when it takes a remainder.
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  // True with probability percent / 100.
  bool chance(unsigned percent) { return below(100) < percent; }
  // The array length is deduced as N, so a table can grow without a count to keep in step. A
  // longer table still takes one draw per pick, but the same draw then lands on other entries and
  // the output changes.
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }
};

// "works" stands here twice and so comes up twice as often. Words hold no blanks, which
// paragraph() relies on when it splits sentences at blanks.
const char* const words[] = {
    "the", "of", "and", "to", "a", "in", "is", "it", "that", "for", "on", "with", "as", "was",
    "this", "be", "are", "not", "but", "or", "have", "from", "by", "at", "which", "you", "one",
    "all", "we", "can", "there", "if", "will", "would", "should", "could", "about", "some",
    "kernel", "driver", "patch", "build", "release", "compiler", "linker", "library", "module",
    "config", "option", "default", "bug", "crash", "memory", "buffer", "network", "socket",
    "server", "client", "mailbox", "archive", "thread", "message", "header", "version",
    "install", "package", "upgrade", "problem", "solution", "workaround", "test", "report",
    "question", "answer", "idea", "proposal", "vote", "meeting", "list", "document", "manual",
    "tried", "works", "fails", "broken", "fixed", "changed", "removed", "added", "works",
    "really", "probably", "maybe", "exactly", "quite", "simply", "however", "therefore",
    "thanks", "regards", "please", "sorry", "agree", "disagree", "think", "believe", "know",
    "Linux", "BSD", "Solaris", "Perl", "Python", "Emacs", "vi", "GCC", "X11", "TCP/IP",
    "performance", "benchmark", "filesystem", "partition", "backup", "terminal", "printer",
    "modem", "keyboard", "monitor", "display", "window", "manager", "editor", "shell", "script",
};

// Stems without "Re: ", since message() adds that for replies. Unrelated threads can draw the same
// stem, so equal subjects do not prove a common thread.
const char* const subject_topics[] = {
    "Problem compiling the kernel", "Announce: version 2.0 released", "Question about sockets",
    "Printer setup", "Meeting next week", "Mailbox archive tool", "Modem drops the line",
    "Emacs keybindings", "Backup strategies", "Upgrade to the new release", "Segfault in libc",
    "Network card not detected", "Proposal: new list rules", "Off topic: coffee",
    "Filesystem corruption after crash", "X11 fonts look ugly", "Perl regex help",
    "Benchmark results", "Terminal colours", "Shell script quoting", "Security advisory",
    "Call for papers", "Looking for a maintainer", "Documentation typo", "Slow NFS mounts",
    "Sound card support", "Boot loader question", "Time zone handling", "Unicode in mail",
    "Spam filtering", "Build failure on Solaris", "Memory leak in the server",
};

const char* const first_names[] = {
    "John", "Mary", "Peter", "Susan", "Hans", "Ingrid", "Pierre", "Claire", "Kenji", "Yuki",
    "Ahmed", "Fatima", "Olga", "Ivan", "Maria", "Jose", "Li", "Wei", "Anna", "Erik", "Sven",
    "Linda", "Paul", "Rita", "Tom", "Eve", "Bob", "Alice", "Carlos", "Lucia",
};

const char* const last_names[] = {
    "Smith", "Jones", "Miller", "Schmidt", "Dubois", "Tanaka", "Khan", "Petrova", "Garcia",
    "Chen", "Larsen", "Rossi", "Novak", "Kowalski", "Brown", "Taylor", "Moreau", "Sato",
    "Ivanov", "Silva", "Berg", "Wilson", "Fischer", "Lopez", "Nakamura",
};

const char* const domains[] = {
    "example.com", "example.org", "example.net", "cs.example.edu", "mail.example.de",
    "lists.example.fr", "isp.example.co.uk", "research.example.jp",
};

const char* const mailers[] = {
    "Mutt/1.2.5i", "ELM [version 2.4 PL25]", "Pine 4.21", "Gnus v5.7", "exmh version 2.0.2",
    "Microsoft Outlook Express 5.00", "Mozilla 4.7 [en]",
};

const char* const zones[] = {"-0500", "+0100", "+0000", "-0800", "+0900", "+0200"};

// Indexed by civil_time::weekday, where 0 is Sunday. The month table below is indexed by month -
// 1, because civil_time counts months from 1.
const char* const day_short[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const month_short[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// One correspondent, used as author, Cc address or person mentioned in a text. Entries are not
// checked for duplicates, so two may share a name and even an address.
struct person {
  std::string name;
  std::string address;
};

struct civil_time {
  int year, month, day, hour, minute, second, weekday;
};

// Days since 1970-01-01 to a calendar date (proleptic Gregorian).
civil_time to_civil(std::int64_t seconds) {
  // Both divisions round toward zero, so the function holds for times from 1970 on; main passes
  // nothing before 1990. For 631152000 this gives day 7305 and rest 0, and (7305 + 4) % 7 is 1, a
  // Monday.
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  civil_time t{};
  t.weekday = static_cast<int>((days + 4) % 7);  // 1970-01-01 was a Thursday
  // Moves day 0 to 1 March of year 0. With years starting in March the leap day comes last, so it
  // does not disturb the month arithmetic. Day 7305 becomes 726773.
  std::int64_t z = days + 719468;
  // 146097 days make a 400-year cycle. 726773 lies in era 4, with 142385 days left over in doe.
  std::int64_t era = z / 146097;
  std::int64_t doe = z - era * 146097;
  // Takes out the leap days passed so far, so that a plain division by 365 gives the year of the
  // era: (142385 - 97 + 3 - 0) / 365 is 389. The day of the year that follows is 306.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months from March on run in a repeating pattern of 153 days per five months. Day 306 gives mp
  // 10, which is January, and day 306 - 306 + 1 = 1.
  std::int64_t mp = (5 * doy + 2) / 153;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, so they get one more: 389 + 1600 +
  // 1 = 1990.
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

// The result is cut at 511 characters, so this is for short pieces only; longer text is joined as
// strings. The values go straight to snprintf, so their types must match the pattern and a
// std::string has to be passed as c_str().
std::string format(const char* pattern, auto... values) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return buffer;
}

const char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 in lines of 76 characters, each ending in a newline.
std::string base64_lines(const std::string& bytes) {
  std::string out, line;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into the other
    // bits of the group.
    std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
    if (at + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (at + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[at + 2]);
    line += base64_digits[(group >> 18) & 63];
    line += base64_digits[(group >> 12) & 63];
    // Missing bytes count as zero bits and their digits become "=". A single byte 0x41 gives the
    // group 0x410000 and so "QQ==".
    line += at + 1 < bytes.size() ? base64_digits[(group >> 6) & 63] : '=';
    line += at + 2 < bytes.size() ? base64_digits[group & 63] : '=';
    // Each group adds four characters and 76 is a multiple of four, so the length meets 76
    // exactly. A full line holds 57 bytes.
    if (line.size() == 76) {
      out += line + "\n";
      line.clear();
    }
  }
  // Writes the short last line. Empty input gives an empty string, and input of a multiple of 57
  // bytes gets no extra blank line.
  if (!line.empty()) out += line + "\n";
  return out;
}

// Quoted-printable of 8-bit text: "=", 8-bit bytes and blanks at line
// ends encoded, lines longer than 76 broken with soft line breaks.
std::string quoted_printable(const std::string& latin1) {
  // Works byte by byte and knows no charset, so UTF-8 goes through it as well: C3 A9 becomes
  // "=C3=A9". Newlines in the text stay as hard line breaks.
  std::string out;
  std::size_t column = 0;
  for (std::size_t at = 0; at < latin1.size(); ++at) {
    char c = latin1[at];
    auto byte = static_cast<unsigned char>(c);
    // A blank that ends a line is encoded: transports may drop it.
    bool line_end_blank = (c == ' ' || c == '\t') && (at + 1 == latin1.size() || latin1[at + 1] == '\n');
    // A piece is one character or a whole three-character escape, and is added as a unit, so a
    // soft break never splits an escape. The signature mark "-- " comes out as "--=20".
    std::string piece = c == '\n' ? "\n"
                        : (byte >= 0x80 || c == '=' || line_end_blank) ? format("=%02X", byte)
                                                                       : std::string(1, c);
    // Stopping at 75 leaves room for the "=" of the soft break, so a line has at most 76
    // characters. At column 73 an escape would reach 76, so the break comes before it.
    if (c != '\n' && column + piece.size() > 75) {
      out += "=\n";
      column = 0;
    }
    out += piece;
    column = c == '\n' ? 0 : column + piece.size();
  }
  return out;
}

// Holds the whole state of a run. make_people() fills the pool, then each call of message()
// appends one complete message to out and remembers it in recent for later replies; the caller
// writes out and empties it between calls. Every choice comes from the one random stream, so the
// order of calls is part of the result.
struct generator {
  // main sets these members by position in a braced list, so their order here must match that
  // list.
  random_source random;
  std::vector<person> people;
  // Finished messages not yet written. message() also builds the body here before cutting it off
  // again and encoding it.
  std::string out;
  bool mime = false;

  // What a reply needs from the message it answers: the id and date for the link headers, the
  // author and lines for the quotation, and the subject.
  struct sent_message {
    std::string id;
    std::string subject;  // without "Re: "
    std::string date;
    person author;
    // At most the first 12 paragraph lines. Quotations and the signature are left out, so quotes
    // do not nest as a thread grows.
    std::vector<std::string> quotable;
  };
  std::vector<sent_message> recent;  // a window of earlier messages to answer

  // Must run once before the first message: with no people, the draws below people.size() would
  // divide by zero. The pool must not grow afterwards while message() holds a reference into it.
  void make_people() {
    for (int i = 0; i < 400; ++i) {
      person p;
      std::string first = random.pick(first_names);
      std::string last = random.pick(last_names);
      p.name = first + " " + last;
      // Hans Berg becomes either hans.berg or hberg once the loop below has made the letters lower
      // case.
      std::string user = random.chance(50) ? first + "." + last : std::string(1, first[0]) + last;
      for (char& c : user)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      p.address = user + "@" + random.pick(domains);
      people.push_back(p);
    }
  }

  std::string sentence() {
    std::string text;
    // 4 to 17 words, so text is not empty when its first letter is changed below.
    int count = 4 + static_cast<int>(random.below(14));
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += ' ';
      text += random.pick(words);
    }
    // Only a to z are raised; names such as "Linux" stay as they are. A sentence that starts with
    // "from" now starts with "From ", which at the start of a line looks like a mailbox separator.
    // That is why the callers check for it.
    text[0] = static_cast<char>(text[0] >= 'a' && text[0] <= 'z' ? text[0] - 'a' + 'A' : text[0]);
    // The three additions are drawn independently, so one sentence can carry more than one. The
    // final mark follows directly, so it can touch a URL or an address.
    if (random.chance(6))
      text += " See http://www." + std::string(random.pick(domains)) + "/docs/" +
              random.pick(words) + ".html for details";
    if (random.chance(3)) text += " or write to " + people[random.below(people.size())].address;
    if (random.chance(2)) text += " (ftp://ftp." + std::string(random.pick(domains)) + "/pub/)";
    text += random.chance(85) ? "." : "?";
    return text;
  }

  // A paragraph wrapped at about 72 columns.
  std::vector<std::string> paragraph() {
    std::vector<std::string> lines;
    // Lives across sentences, so that the next sentence continues on the line where the last one
    // ended.
    std::string line;
    int sentences = 1 + static_cast<int>(random.below(5));
    for (int s = 0; s < sentences; ++s) {
      std::string text = sentence();
      std::size_t at = 0;
      while (at < text.size()) {
        std::size_t next = text.find(' ', at);
        if (next == std::string::npos) next = text.size();
        std::string word = text.substr(at, next - at);
        // The 1 is for the joining blank, so a line holds at most 72 characters. A word longer
        // than that is not split but gets a line of its own.
        if (!line.empty() && line.size() + 1 + word.size() > 72) {
          lines.push_back(line);
          line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        // Skips the blank. After the last word next is text.size(), so at passes the end and the
        // loop stops.
        at = next + 1;
      }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
  }

  std::string from_line(const person& p) {
    // Shares of 40, 20, 20, 10 and 10 percent. The last two forms leave out the name, so a reader
    // has only the address to go by.
    switch (random.below(10)) {
      case 0: case 1: case 2: case 3: return "From: " + p.name + " <" + p.address + ">";
      case 4: case 5: return "From: \"" + p.name + "\" <" + p.address + ">";
      case 6: case 7: return "From: " + p.address + " (" + p.name + ")";
      case 8: return "From: " + p.address;
      default: return "From: <" + p.address + ">";
    }
  }

  // Random bytes, as the content of a binary attachment.
  std::string random_bytes(std::size_t size) {
    std::string data;
    // The loop adds eight bytes at a time and can overshoot by up to seven, which resize then cuts
    // off.
    data.reserve(size + 8);
    while (data.size() < size) {
      std::uint64_t bits = random.next();
      // Takes the bytes out by shifting, lowest first, so the result does not depend on the byte
      // order of the machine.
      for (int i = 0; i < 8; ++i) data += static_cast<char>(bits >> (8 * i));
    }
    data.resize(size);
    return data;
  }

  std::string new_boundary(const char* prefix) {
    // The callers give each nesting level its own prefix ("alt", "mixed", "sig", "footer"), so an
    // inner boundary cannot equal an outer one whatever numbers are drawn.
    return format("%s_%llu", prefix, static_cast<unsigned long long>(random.below(1ull << 40)));
  }

  // A part: its header lines, a blank line, its content.
  static std::string part(const std::string& headers, const std::string& content) {
    // The headers must end in a newline themselves; the one added here makes the blank line that
    // ends the header block.
    return headers + "\n" + content;
  }

  // A multipart of `type` with these parts (each ending in a newline).
  static std::string multipart(const std::string& type, const std::string& boundary,
                               const std::vector<std::string>& parts, const std::string& parameters = "",
                               const std::string& preamble = "") {
    // The text starts with its own Content-Type header, so the result can stand as a message's
    // MIME headers and body or as a part in another multipart. Parameters go before the boundary
    // and must bring their own closing semicolon.
    std::string text = "Content-Type: " + type + ";" + parameters + "\n boundary=\"" + boundary +
                       "\"\n\n" + preamble;
    // The delimiter must start a line, which is why each part has to end in a newline.
    for (const std::string& one : parts) text += "--" + boundary + "\n" + one;
    return text + "--" + boundary + "--\n";
  }

  // The body as HTML the way mail programs write it: a styled head, a div
  // per line, quotes in blockquotes, links made anchors, the signature in
  // its own div.
  std::string html_of(const std::string& body) {
    std::string html =
        "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
        "<style type=\"text/css\" style=\"display:none;\"> P {margin-top:0;margin-bottom:0;} "
        "body { font-family: Calibri, Arial, Helvetica, sans-serif; font-size: 12pt; } </style>\n"
        "</head>\n<body dir=\"ltr\">\n<div style=\"font-family: Calibri, Arial, Helvetica, "
        "sans-serif; font-size: 12pt; color: rgb(0, 0, 0);\">\n";
    // The two flags remember which elements are open from line to line, so that each is opened
    // once and closed once.
    bool in_quote = false;
    bool in_signature = false;
    std::size_t start = 0;
    while (start < body.size()) {
      std::size_t end = body.find('\n', start);
      if (end == std::string::npos) end = body.size();
      std::string line = body.substr(start, end - start);
      // Steps over the newline, so the one that ends the body does not produce an extra empty
      // line.
      start = end + 1;
      bool quote = line.starts_with("> ");
      // Acts only where quoting starts or stops, so a run of quoted lines shares one blockquote.
      // It comes before the signature test, so an open quote is closed before the signature's div
      // begins.
      if (quote != in_quote) {
        html += quote ? "<blockquote type=\"cite\" style=\"margin:0 0 0 .8ex;border-left:1px #ccc "
                        "solid;padding-left:1ex\">\n"
                      : "</blockquote>\n";
        in_quote = quote;
      }
      // Only the first "-- " opens the div, because only one closing tag is written at the end.
      if (line == "-- " && !in_signature) {
        html += "<div class=\"moz-signature\">-- <br>\n";
        in_signature = true;
        continue;
      }
      std::string escaped;
      for (std::size_t at = 0; at < line.size(); ++at) {
        if (line.compare(at, 7, "http://") == 0 || line.compare(at, 6, "ftp://") == 0) {
          std::size_t stop = line.find_first_of(" )", at);
          if (stop == std::string::npos) stop = line.size();
          std::string url = line.substr(at, stop - at);
          escaped += "<a href=\"" + url + "\" target=\"_blank\" rel=\"noopener\">" + url + "</a>";
          // The loop adds one, so this goes on with the character right after the link.
          at = stop - 1;
          continue;
        }
        char c = line[at];
        escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
      }
      // An empty line needs the br, as an empty div would have no height when shown.
      html += line.empty() ? "<div><br>\n</div>\n" : "<div>" + escaped + "</div>\n";
    }
    if (in_quote) html += "</blockquote>\n";
    if (in_signature) html += "</div>\n";
    return html + "</div>\n</body>\n</html>\n";
  }

  // A detached signature as mail programs attach it.
  std::string signature_part() {
    // 566 bytes make nine full base64 lines and one of 72 characters. The line after them, "=" and
    // four digits, has the form of an armor checksum; both are random, so the signature cannot be
    // verified.
    std::string armored = "-----BEGIN PGP SIGNATURE-----\n\n" + base64_lines(random_bytes(566)) +
                          "=" + base64_lines(random_bytes(3)) + "-----END PGP SIGNATURE-----\n";
    return part("Content-Type: application/pgp-signature; name=\"signature.asc\"\n"
                "Content-Description: OpenPGP digital signature\n"
                "Content-Disposition: attachment; filename=\"signature.asc\"\n",
                armored);
  }

  // The text of an older message, forwarded whole.
  std::string forwarded_part(const person& author, const std::string& date) {
    // Ends inside the header block: the part added further down continues it with its Content-*
    // lines and then closes it with the blank line.
    std::string inner = "Date: " + date + "\nFrom: " + author.name + " <" + author.address +
                        ">\nTo: " + people[random.below(people.size())].address +
                        "\nSubject: " + random.pick(subject_topics) +
                        format("\nMessage-ID: <fwd.%llu@", static_cast<unsigned long long>(random.below(1u << 30))) +
                        random.pick(domains) + ">\nMIME-Version: 1.0\n";
    std::string text;
    for (int p = 0; p < 2; ++p) {
      // This text does not pass through the loop in message() that marks such lines, and
      // quoted-printable leaves "From " readable, so the ">" has to be added here.
      for (const std::string& line : paragraph()) text += (line.starts_with("From ") ? ">" : "") + line + "\n";
      text += "\n";
    }
    inner += part("Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n",
                  quoted_printable(text));
    return part("Content-Type: message/rfc822\nContent-Disposition: inline\n", inner);
  }

  // A file attached: a large binary one (a PDF or a picture of a few
  // hundred KB) or a small patch.
  std::string attachment_part(bool large) {
    if (!large) {
      std::string patch = "diff --git a/src/main.c b/src/main.c\n--- a/src/main.c\n+++ b/src/main.c\n";
      std::size_t hunks = 1 + random.below(20);
      for (std::size_t h = 0; h < hunks; ++h) {
        patch += format("@@ -%llu,7 +%llu,8 @@\n", static_cast<unsigned long long>(10 * h + 1),
                        static_cast<unsigned long long>(10 * h + 1));
        // Each line starts with "+" or a blank and then a tab, so no sentence can look like a
        // mailbox separator here.
        for (int i = 0; i < 7; ++i) patch += std::string(i == 3 ? "+" : " ") + "\t" + sentence() + "\n";
      }
      return part("Content-Type: text/x-patch; charset=UTF-8; name=\"fix.patch\"\n"
                  "Content-Disposition: attachment; filename=\"fix.patch\"\n"
                  "Content-Transfer-Encoding: 7bit\n",
                  patch);
    }
    bool picture = random.chance(50);
    std::string name = picture ? "screenshot.png" : "report.pdf";
    std::string type = picture ? "image/png" : "application/pdf";
    // 100,000 to 399,999 bytes, which base64 and its newlines bring to about 135 to 540 KB of
    // mail.
    return part("Content-Type: " + type + "; name=\"" + name + "\"\nContent-Disposition: attachment; filename=\"" +
                    name + "\"\nContent-Transfer-Encoding: base64\n",
                base64_lines(random_bytes(100000 + random.below(300000))));
  }

  // Mail written before about 2010: one of three encodings, and in one
  // message of ten an attachment.
  std::string early_modern_body(const std::string& body) {
    std::string text;
    unsigned kind = static_cast<unsigned>(random.below(3));
    if (kind == 0) {
      // The literal is split before the "e" because a hex escape takes in every hex digit that
      // follows: "\xDFe" would be read as one number. The bytes are Latin-1, matching the charset
      // named in the header.
      text = "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n" +
             quoted_printable("Gr\xFC\xDF" "e, caf\xE9 au lait. " + body);
    } else if (kind == 1) {
      text = "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n" +
             base64_lines("Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x93 " + body);
    } else {
      text = multipart("multipart/alternative", new_boundary("alt"),
                       {part("Content-Type: text/plain; charset=us-ascii\n", body),
                        part("Content-Type: text/html; charset=us-ascii\n",
                             "<html><body><p>" + body + "</p></body></html>\n")});
    }
    // Nine in ten end here. For the rest the text, which already begins with its own headers,
    // becomes the first part of an outer multipart.
    if (!random.chance(10)) return text;
    std::string data = random_bytes(2000 + random.below(30000));
    return multipart("multipart/mixed", new_boundary("mixed"),
                     {text + "\n", part("Content-Type: application/octet-stream; name=\"data.bin\"\n"
                                        "Content-Disposition: attachment; filename=\"data.bin\"\n"
                                        "Content-Transfer-Encoding: base64\n",
                                        base64_lines(data))},
                     "", "This is a multi-part message in MIME format.\n");
  }

  // Mail written since about 2010: mostly text and HTML alternatives in
  // quoted-printable UTF-8, some HTML only, some plain text; some signed,
  // some forwarding a message, a few with a file attached, many with the
  // list's footer added as a part of its own.
  std::string late_modern_body(const std::string& body, const person& author, const std::string& date) {
    // The greeting puts non-ASCII characters into each body, which is otherwise ASCII. Here they
    // are UTF-8 sequences, to match the charset of all three forms below.
    std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x93 caf\xC3\xA9. " + body;
    unsigned kind = static_cast<unsigned>(random.below(100));
    std::string text;
    const std::string qp_utf8 = "; charset=UTF-8\nContent-Transfer-Encoding: quoted-printable\n";
    if (kind < 75) {
      text = multipart("multipart/alternative", new_boundary("alt"),
                       {part("Content-Type: text/plain" + qp_utf8, quoted_printable(utf8)),
                        part("Content-Type: text/html" + qp_utf8, quoted_printable(html_of(utf8)))});
    } else if (kind < 85) {
      text = part("Content-Type: text/html" + qp_utf8, quoted_printable(html_of(utf8)));
    } else {
      // The one form that leaves the UTF-8 bytes as they are, hence 8bit as the encoding.
      text = part("Content-Type: text/plain; charset=utf-8; format=flowed\n"
                  "Content-Transfer-Encoding: 8bit\n",
                  utf8);
    }
    // Collects the extras first, so that a message without any keeps its plain structure and no
    // multipart/mixed with a single part is made.
    std::vector<std::string> parts;
    if (random.chance(3)) {
      parts.push_back(part("Content-Type: text/plain; charset=utf-8\n", "Forwarding this, see below.\n"));
      parts.push_back(forwarded_part(author, date));
    }
    if (random.chance(4)) parts.push_back(attachment_part(true));
    if (random.chance(5)) parts.push_back(attachment_part(false));
    if (!parts.empty()) {
      // The written text goes before the forwarded message and the attachments.
      parts.insert(parts.begin(), text);
      text = multipart("multipart/mixed", new_boundary("mixed"), parts);
    }
    // The wrapping goes from the inside out: alternatives, then attachments, then the signature,
    // then the footer. Signing therefore covers the attachments, while the footer stays outside,
    // as when a list adds it to mail already signed.
    if (random.chance(10))
      text = multipart("multipart/signed", new_boundary("sig"), {text, signature_part()},
                       " micalg=pgp-sha256;\n protocol=\"application/pgp-signature\";",
                       "This is an OpenPGP/MIME signed message (RFC 4880 and 3156)\n");
    if (random.chance(40)) {
      std::string footer =
          "_______________________________________________\ndiscuss mailing list\n"
          "discuss@lists.example.org\nhttps://lists.example.org/mailman/listinfo/discuss\n";
      text = multipart("multipart/mixed", new_boundary("footer"),
                       {text, part("Content-Type: text/plain; charset=\"us-ascii\"\n"
                                   "Content-Transfer-Encoding: 7bit\nContent-Disposition: inline\n",
                                   footer)});
    }
    return text;
  }

  // The header lines that list mail carries since about 2010: a DKIM
  // signature, authentication results and the list's own headers.
  std::string late_list_headers(const person& author) {
    // make_people() puts exactly one "@" in each address, so the part after it is the domain.
    std::string domain = author.address.substr(author.address.find('@') + 1);
    // 256 bytes, the size of a 2048-bit signature, give 344 digits in five lines.
    std::string signature = base64_lines(random_bytes(256));
    std::string folded;
    // Each line gets a leading tab and blank, as a header line must start with white space to
    // continue the one before. Each base64 line ends in a newline, so the search succeeds and the
    // loop ends at the end of the string.
    for (std::size_t at = 0; at < signature.size(); at = signature.find('\n', at) + 1)
      folded += "\t " + signature.substr(at, signature.find('\n', at) - at) + "\n";
    // A SHA-256 hash has 32 bytes and so 44 base64 digits; taking just those drops the newline
    // that would break the header.
    return "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=" + domain +
           "; s=20161025;\n\th=mime-version:from:date:message-id:subject:to;\n\tbh=" +
           base64_lines(random_bytes(32)).substr(0, 44) + ";\n\tb=\n" + folded +
           "Authentication-Results: lists.example.org; dkim=pass (2048-bit key)\n"
           "\theader.d=" + domain + " header.i=@" + domain + "\n"
           "X-Spam-Status: No, score=-2.1 required=5.0 tests=BAYES_00,DKIM_SIGNED,\n"
           "\tDKIM_VALID,RCVD_IN_DNSWL_NONE,SPF_PASS autolearn=ham version=3.4.6\n"
           "List-Id: Discussion list <discuss.lists.example.org>\n"
           "List-Unsubscribe: <https://lists.example.org/mailman/options/discuss>,\n"
           " <mailto:discuss-request@lists.example.org?subject=unsubscribe>\n"
           "List-Archive: <https://lists.example.org/pipermail/discuss/>\n"
           "List-Post: <mailto:discuss@lists.example.org>\n"
           "List-Help: <mailto:discuss-request@lists.example.org?subject=help>\n"
           "List-Subscribe: <https://lists.example.org/mailman/listinfo/discuss>,\n"
           " <mailto:discuss-request@lists.example.org?subject=subscribe>\n"
           "Precedence: list\nContent-Language: en-US\n";
  }

  // Appends one message to out: separator, headers, then the body, which is built as plain text
  // first and wrapped in MIME afterwards. Last it stores what a later reply may quote, so messages
  // have to be made in mailbox order.
  void message(std::int64_t number, std::int64_t seconds, const std::string& list) {
    const person& author = people[random.below(people.size())];
    civil_time t = to_civil(seconds);
    // The zone is drawn apart from the clock time, which is not shifted to fit it. Two messages an
    // hour apart can therefore be in reverse order once their zones are taken into account.
    std::string zone = random.pick(zones);
    std::string date = format("%s, %d %s %d %02d:%02d:%02d %s", day_short[t.weekday], t.day,
                              month_short[t.month - 1], t.year, t.hour, t.minute, t.second,
                              zone.c_str());
    // The separator has its own date form: no comma, the day padded to two columns, the year last
    // and no zone.
    std::string separator_date =
        format("%s %s %2d %02d:%02d:%02d %d", day_short[t.weekday], month_short[t.month - 1],
               t.day, t.hour, t.minute, t.second, t.year);
    // The running number comes first, so ids within one mailbox differ even where the random part
    // repeats.
    std::string id = format("%lld.%llu@", static_cast<long long>(number),
                            static_cast<unsigned long long>(random.below(1000000))) +
                     random.pick(domains);

    // Points into recent and is valid only until that vector changes at the end of this function.
    const sent_message* parent = nullptr;
    // The first message has nothing to answer. Later ones are replies in 65 of 100 cases, to one
    // of the last 60 messages at most.
    if (!recent.empty() && random.chance(65))
      parent = &recent[recent.size() - 1 - random.below(std::min<std::size_t>(recent.size(), 60))];
    // A reply takes over the stored subject, which has no "Re: ", so the prefix does not pile up
    // in long threads.
    std::string topic = parent ? parent->subject : std::string(random.pick(subject_topics));
    if (!parent && random.chance(30)) topic += " (" + std::string(random.pick(words)) + ")";

    out += "From " + author.address + " " + separator_date + "\n";
    int hops = 1 + static_cast<int>(random.below(3));
    for (int h = 0; h < hops; ++h)
      out += format("Received: from mx%d.%s by lists.example.org\n\tid %llu; %s\n", h,
                    random.pick(domains), static_cast<unsigned long long>(random.below(1u << 30)),
                    date.c_str());
    out += "Return-Path: <" + author.address + ">\n";
    out += "Date: " + date + "\n";
    out += from_line(author) + "\n";
    out += "Message-Id: <" + id + ">\n";
    // Modern mail is most of the mail written since about 2010.
    bool late = t.year >= 2010;
    // Without "mime" the test stops early and makes no draw, so the same seed gives a different
    // run of choices with and without it.
    bool modern = mime && random.chance(late ? 95 : 40);
    std::string subject = std::string(parent ? (random.chance(90) ? "Re: " : "re: ") : "") + topic;
    if (modern && random.chance(40)) {
      // An encoded word, as mail programs write a subject with non-ASCII text.
      std::string encoded = "=?utf-8?Q?Gr=C3=BC=C3=9Fe_";
      // In a Q-encoded word a blank is written as "_", so "_", "?" and "=" must be given as hex.
      // "Re: Printer setup" becomes "Re:_Printer_setup". Only subject is changed; topic stays
      // plain for later replies.
      for (char c : subject) encoded += c == ' ' ? std::string("_") : c == '?' || c == '=' || c == '_' ? format("=%02X", c) : std::string(1, c);
      subject = encoded + "?=";
    }
    out += "Subject: " + subject + "\n";
    if (parent) {
      // Of ten replies, six have a bare id, two a phrase with the date before the id, one only
      // References and one no link at all, leaving just the subject to join it to its thread.
      unsigned form = static_cast<unsigned>(random.below(10));
      if (form < 6) {
        out += "In-Reply-To: <" + parent->id + ">\n";
      } else if (form < 8) {
        out += "In-Reply-To: Your message of \"" + parent->date + "\"\n\t<" + parent->id + ">\n";
      } else if (form == 8) {
        out += "References: <" + parent->id + ">\n";  // no In-Reply-To: found by subject
      }
    }
    out += "To: " + list + "\n";
    if (random.chance(20)) out += "Cc: " + people[random.below(people.size())].address + "\n";
    out += "X-Mailer: " + std::string(random.pick(mailers)) + "\n";
    if (modern && late) out += late_list_headers(author);
    // From here on out takes the plain body. The MIME headers depend on how that body is encoded,
    // so it is cut off again at this mark and added back behind them.
    std::size_t body_start = out.size();

    std::vector<std::string> said;
    if (parent && !parent->quotable.empty()) {
      out += "On " + parent->date + ", " + parent->author.name + " wrote:\n";
      // Starts at any stored line and takes one to six, fewer where the stored lines end first.
      std::size_t from = random.below(parent->quotable.size());
      std::size_t count = 1 + random.below(6);
      for (std::size_t i = from; i < parent->quotable.size() && i < from + count; ++i)
        out += "> " + parent->quotable[i] + "\n";
      out += "\n";
    }
    // 8 in 100 messages are long, with 10 to 39 paragraphs; the others have one to four.
    int paragraphs = random.chance(8) ? 10 + static_cast<int>(random.below(30))
                                      : 1 + static_cast<int>(random.below(4));
    for (int p = 0; p < paragraphs; ++p) {
      for (const std::string& line : paragraph()) {
        // Mail transports quote a body line that would pass for a separator.
        if (line.starts_with("From ")) out += '>';
        out += line + "\n";
        // Stored without the ">" mark. In a reply the line stands behind "> " and cannot be taken
        // for a separator.
        if (said.size() < 12) said.push_back(line);
      }
      out += "\n";
    }
    // One line of 1500 to 5499 characters, far beyond the usual 72, for readers that assume short
    // lines.
    if (random.chance(1)) out += std::string(1500 + random.below(4000), 'x') + "\n";
    if (random.chance(1)) out += ">From the archives: an old separator line, quoted\n";
    if (random.chance(60)) {
      out += "-- \n" + author.name + "\n";
      if (random.chance(50)) out += "http://www." + std::string(random.pick(domains)) + "/~me/\n";
    }
    out += "\n";
    // Copied before the cut, since resize discards it from out.
    std::string body = out.substr(body_start);
    out.resize(body_start);
    if (modern)
      out += "MIME-Version: 1.0\n" + (late ? late_modern_body(body, author, date) : early_modern_body(body));
    else
      out += "MIME-Version: 1.0\nContent-Type: text/plain; charset=us-ascii\n\n" + body;

    sent_message sent{id, topic, date, author, std::move(said)};
    // Drops the older half at once, so the costly move happens once in 200 messages. At least 200
    // remain, more than the 60 a reply can reach back to. It has to come after the last use of
    // parent.
    if (recent.size() >= 400) recent.erase(recent.begin(), recent.begin() + 200);
    recent.push_back(std::move(sent));
  }
};

// Days since 1970-01-01 of the first day of a month (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t year, unsigned month) {
  year -= month <= 2;
  std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  auto yoe = static_cast<unsigned>(year - era * 400);
  unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> rest(argv + std::min(argc, 3), argv + argc);
  bool mime = !rest.empty() && rest.front() == "mime";
  if (mime) rest.erase(rest.begin());
  // Dates run from 1990 to 2030 in order, with a little jitter so that a few
  // messages arrive out of order.
  std::int64_t start = 631152000;         // 1990-01-01
  std::int64_t span = 1893456000 - start;  // to 2030-01-01
  int year = 0;
  unsigned month = 0;
  bool dated = rest.size() == 2 && rest[0] == "month" &&
               std::sscanf(rest[1].c_str(), "%d-%u", &year, &month) == 2 && month >= 1 &&
               month <= 12;
  if (argc < 3 || !(rest.empty() || dated)) {
    std::fprintf(stderr, "usage: %s MESSAGES SEED [mime] [month YYYY-MM] > mbox\n", argv[0]);
    return 1;
  }
  if (dated) {
    start = days_from_civil(year, month) * 86400;
    span = 30 * 86400 - 7200;  // the jitter stays inside the 30 days
  }
  std::int64_t count = std::atoll(argv[1]);
  generator g{random_source{std::strtoull(argv[2], nullptr, 10)}, {}, {}, mime, {}};
  g.make_people();
  for (std::int64_t n = 0; n < count; ++n) {
    std::int64_t seconds = start + span * n / (count > 0 ? count : 1) +
                           static_cast<std::int64_t>(g.random.below(7200));
    g.message(n, seconds, "discuss@lists.example.org");
    if (g.out.size() > (1u << 20)) {
      std::fwrite(g.out.data(), 1, g.out.size(), stdout);
      g.out.clear();
    }
  }
  std::fwrite(g.out.data(), 1, g.out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
