// Writes a realistic, deterministic Unix mailbox of a discussion list to
// standard output: threads with In-Reply-To and "Re:" subjects, the four
// forms of From: lines, quoting, signatures, URLs and addresses, short and
// long bodies, dates from 1990 to 2030 and a few very long lines.
//
// Usage: generate_mailbox MESSAGES SEED [mime] > mbox
// With "mime", about half the messages are modern mail: quoted-printable
// Latin-1, base64 UTF-8 or text-and-HTML alternatives, with encoded-word
// subjects, and one message in twenty carries an attachment.
// The same arguments always give the same bytes, on every platform.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// splitmix64: small, fast and the same everywhere (the standard library's
// distributions are not).
struct random_source {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  // True with probability percent / 100.
  bool chance(unsigned percent) { return below(100) < percent; }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }
};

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

const char* const day_short[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const month_short[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct person {
  std::string name;
  std::string address;
};

struct civil_time {
  int year, month, day, hour, minute, second, weekday;
};

// Days since 1970-01-01 to a calendar date (proleptic Gregorian).
civil_time to_civil(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  civil_time t{};
  t.weekday = static_cast<int>((days + 4) % 7);  // 1970-01-01 was a Thursday
  std::int64_t z = days + 719468;
  std::int64_t era = z / 146097;
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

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
    std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
    if (at + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (at + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[at + 2]);
    line += base64_digits[(group >> 18) & 63];
    line += base64_digits[(group >> 12) & 63];
    line += at + 1 < bytes.size() ? base64_digits[(group >> 6) & 63] : '=';
    line += at + 2 < bytes.size() ? base64_digits[group & 63] : '=';
    if (line.size() == 76) {
      out += line + "\n";
      line.clear();
    }
  }
  if (!line.empty()) out += line + "\n";
  return out;
}

// Quoted-printable of Latin-1 text: "=" and 8-bit bytes encoded, lines
// longer than 76 broken with soft line breaks.
std::string quoted_printable(const std::string& latin1) {
  std::string out;
  std::size_t column = 0;
  for (char c : latin1) {
    auto byte = static_cast<unsigned char>(c);
    std::string piece = c == '\n' ? "\n" : (byte >= 0x80 || c == '=') ? format("=%02X", byte) : std::string(1, c);
    if (c != '\n' && column + piece.size() > 75) {
      out += "=\n";
      column = 0;
    }
    out += piece;
    column = c == '\n' ? 0 : column + piece.size();
  }
  return out;
}

struct generator {
  random_source random;
  std::vector<person> people;
  std::string out;
  bool mime = false;

  struct sent_message {
    std::string id;
    std::string subject;  // without "Re: "
    std::string date;
    person author;
    std::vector<std::string> quotable;
  };
  std::vector<sent_message> recent;  // a window of earlier messages to answer

  void make_people() {
    for (int i = 0; i < 400; ++i) {
      person p;
      std::string first = random.pick(first_names);
      std::string last = random.pick(last_names);
      p.name = first + " " + last;
      std::string user = random.chance(50) ? first + "." + last : std::string(1, first[0]) + last;
      for (char& c : user)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      p.address = user + "@" + random.pick(domains);
      people.push_back(p);
    }
  }

  std::string sentence() {
    std::string text;
    int count = 4 + static_cast<int>(random.below(14));
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += ' ';
      text += random.pick(words);
    }
    text[0] = static_cast<char>(text[0] >= 'a' && text[0] <= 'z' ? text[0] - 'a' + 'A' : text[0]);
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
    std::string line;
    int sentences = 1 + static_cast<int>(random.below(5));
    for (int s = 0; s < sentences; ++s) {
      std::string text = sentence();
      std::size_t at = 0;
      while (at < text.size()) {
        std::size_t next = text.find(' ', at);
        if (next == std::string::npos) next = text.size();
        std::string word = text.substr(at, next - at);
        if (!line.empty() && line.size() + 1 + word.size() > 72) {
          lines.push_back(line);
          line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        at = next + 1;
      }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
  }

  std::string from_line(const person& p) {
    switch (random.below(10)) {
      case 0: case 1: case 2: case 3: return "From: " + p.name + " <" + p.address + ">";
      case 4: case 5: return "From: \"" + p.name + "\" <" + p.address + ">";
      case 6: case 7: return "From: " + p.address + " (" + p.name + ")";
      case 8: return "From: " + p.address;
      default: return "From: <" + p.address + ">";
    }
  }

  // The body as modern mail, in one of three encodings, and in one message
  // of twenty (one in ten of the modern half) with an attachment.
  void modern_body(const std::string& body) {
    std::string text;
    unsigned kind = static_cast<unsigned>(random.below(3));
    std::string boundary = format("=_part_%llu", static_cast<unsigned long long>(random.below(1u << 30)));
    bool attach = random.chance(10);  // of the half that is MIME: one in twenty
    if (kind == 0) {
      text = "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n" +
             quoted_printable("Gr\xFC\xDF" "e, caf\xE9 au lait. " + body);
    } else if (kind == 1) {
      text = "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n" +
             base64_lines("Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x93 " + body);
    } else {
      std::string alt = "alt" + boundary;
      text = "Content-Type: multipart/alternative; boundary=\"" + alt + "\"\n\n--" + alt +
             "\nContent-Type: text/plain; charset=us-ascii\n\n" + body + "--" + alt +
             "\nContent-Type: text/html; charset=us-ascii\n\n<html><body><p>" + body +
             "</p></body></html>\n--" + alt + "--\n";
    }
    out += "MIME-Version: 1.0\n";
    if (!attach) {
      out += text;
      return;
    }
    std::string data;
    std::size_t size = 2000 + random.below(30000);
    for (std::size_t i = 0; i < size; ++i) data += static_cast<char>(random.below(256));
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n\nThis is a multi-part message in MIME format.\n--" +
           boundary + "\n" + text + "\n--" + boundary +
           "\nContent-Type: application/octet-stream; name=\"data.bin\"\n"
           "Content-Disposition: attachment; filename=\"data.bin\"\nContent-Transfer-Encoding: base64\n\n" +
           base64_lines(data) + "--" + boundary + "--\n\n";
  }

  void message(std::int64_t number, std::int64_t seconds, const std::string& list) {
    const person& author = people[random.below(people.size())];
    civil_time t = to_civil(seconds);
    std::string zone = random.pick(zones);
    std::string date = format("%s, %d %s %d %02d:%02d:%02d %s", day_short[t.weekday], t.day,
                              month_short[t.month - 1], t.year, t.hour, t.minute, t.second,
                              zone.c_str());
    std::string separator_date =
        format("%s %s %2d %02d:%02d:%02d %d", day_short[t.weekday], month_short[t.month - 1],
               t.day, t.hour, t.minute, t.second, t.year);
    std::string id = format("%lld.%llu@", static_cast<long long>(number),
                            static_cast<unsigned long long>(random.below(1000000))) +
                     random.pick(domains);

    const sent_message* parent = nullptr;
    if (!recent.empty() && random.chance(65))
      parent = &recent[recent.size() - 1 - random.below(std::min<std::size_t>(recent.size(), 60))];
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
    bool modern = mime && random.chance(50);
    std::string subject = std::string(parent ? (random.chance(90) ? "Re: " : "re: ") : "") + topic;
    if (modern && random.chance(40)) {
      // An encoded word, as mail programs write a subject with non-ASCII text.
      std::string encoded = "=?utf-8?Q?Gr=C3=BC=C3=9Fe_";
      for (char c : subject) encoded += c == ' ' ? std::string("_") : c == '?' || c == '=' || c == '_' ? format("=%02X", c) : std::string(1, c);
      subject = encoded + "?=";
    }
    out += "Subject: " + subject + "\n";
    if (parent) {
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
    std::size_t body_start = out.size();

    std::vector<std::string> said;
    if (parent && !parent->quotable.empty()) {
      out += "On " + parent->date + ", " + parent->author.name + " wrote:\n";
      std::size_t from = random.below(parent->quotable.size());
      std::size_t count = 1 + random.below(6);
      for (std::size_t i = from; i < parent->quotable.size() && i < from + count; ++i)
        out += "> " + parent->quotable[i] + "\n";
      out += "\n";
    }
    int paragraphs = random.chance(8) ? 10 + static_cast<int>(random.below(30))
                                      : 1 + static_cast<int>(random.below(4));
    for (int p = 0; p < paragraphs; ++p) {
      for (const std::string& line : paragraph()) {
        // Mail transports quote a body line that would pass for a separator.
        if (line.starts_with("From ")) out += '>';
        out += line + "\n";
        if (said.size() < 12) said.push_back(line);
      }
      out += "\n";
    }
    if (random.chance(1)) out += std::string(1500 + random.below(4000), 'x') + "\n";
    if (random.chance(1)) out += ">From the archives: an old separator line, quoted\n";
    if (random.chance(60)) {
      out += "-- \n" + author.name + "\n";
      if (random.chance(50)) out += "http://www." + std::string(random.pick(domains)) + "/~me/\n";
    }
    out += "\n";
    std::string body = out.substr(body_start);
    out.resize(body_start);
    if (modern)
      modern_body(body);
    else
      out += "MIME-Version: 1.0\nContent-Type: text/plain; charset=us-ascii\n\n" + body;

    sent_message sent{id, topic, date, author, std::move(said)};
    if (recent.size() >= 400) recent.erase(recent.begin(), recent.begin() + 200);
    recent.push_back(std::move(sent));
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "mime")) {
    std::fprintf(stderr, "usage: %s MESSAGES SEED [mime] > mbox\n", argv[0]);
    return 1;
  }
  std::int64_t count = std::atoll(argv[1]);
  generator g{random_source{std::strtoull(argv[2], nullptr, 10)}, {}, {}, argc == 4, {}};
  g.make_people();
  // Dates run from 1990 to 2030 in order, with a little jitter so that a few
  // messages arrive out of order.
  const std::int64_t start = 631152000;  // 1990-01-01
  const std::int64_t span = 1893456000 - start;  // to 2030-01-01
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
