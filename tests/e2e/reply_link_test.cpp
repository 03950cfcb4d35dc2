// The reply link of the replyto setting on a mailbox shaped like a patch
// list of 2005 (ids in "Message-ID:" headers, a subject of 150 bytes, an id
// longer than the header comments keep), read back by Python's URL parser
// and held against the ids and subjects Python's mail parser reads.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/split_mailbox.h"
#include "support/temp_dir.h"

namespace {

using environment = std::map<std::string, std::string>;

const std::string mailbox_file = std::string(CORVANE_SOURCE_DIR) + "/tests/e2e/reply/git-2005.mbox";

// Prints "NNNN ok" for each message of the mailbox (argv[2]) whose page in
// argv[3] has a reply link naming its Message-ID (any letter case) and its
// subject with one "Re:", decoded when argv[1] is "mime"; what the link
// holds and what it should otherwise.
constexpr const char* check_script = R"py(
import email.header, html, mailbox, re, sys, urllib.parse
mime, box, out = sys.argv[1] == 'mime', sys.argv[2], sys.argv[3]
for n, message in enumerate(mailbox.mbox(box, create=False)):
    page = open('%s/%04d.html' % (out, n), encoding='utf-8' if mime else 'latin-1').read()
    href = html.unescape(re.search(r'<li> <a href="([^"]*)">Reply to this message</a>', page).group(1))
    url = urllib.parse.urlsplit(href)
    fields = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True, strict_parsing=True))
    subject = message['Subject']
    if mime:
        subject = str(email.header.make_header(email.header.decode_header(subject)))
    if subject[:3].lower() != 're:':
        subject = 'Re: ' + subject
    msgid = message['Message-ID']
    want = (url.scheme, url.path, msgid.strip() if msgid else None, subject)
    got = (url.scheme, url.path, fields.get('In-Reply-To'), fields.get('subject'))
    print('%04d' % n, 'ok' if got == want else 'holds %r instead of %r' % (got, want))
)py";

std::string checked_pages(const std::string& dir, bool mime) {
  environment tools{{"PATH", "/usr/bin:/bin"}, {"HOME", "/nonexistent"}, {"LC_ALL", "C.UTF-8"}};
  run_result check =
      run_process({{"python3", "-c", check_script, mime ? "mime" : "plain", mailbox_file, dir}, tools});
  EXPECT_EQ(check.status, 0) << check.err;
  return check.out;
}

}  // namespace

// In plain and modern mail, a normal run and update runs (flat and into
// volumes, where the new page is written from the one message read) give
// every page the reply link of its message's whole id and subject.
TEST(ReplyLinks, NameEachMessagesWholeIdAndSubject) {
  const std::string mailbox = read_file(mailbox_file);
  const std::vector<std::string> messages = split_messages(mailbox);
  ASSERT_EQ(messages.size(), 5u);
  std::string all_ok;
  for (std::size_t n = 0; n < messages.size(); ++n) all_ok += "000" + std::to_string(n) + " ok\n";
  struct {
    const char* label;
    bool mime;
    bool message_by_message;
    const char* volume;
  } cases[] = {
      {"plain mail", false, false, "0"},
      {"plain mail, message by message", false, true, "0"},
      {"plain mail, message by message into volumes", false, true, "month"},
      {"modern mail", true, false, "0"},
      {"modern mail, message by message", true, true, "0"},
      {"modern mail, message by message into volumes", true, true, "month"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    scoped_temp_dir work, home;
    std::string dir = work.file("out");
    environment env = quiet_environment(home.path());
    env["CV_MIME"] = c.mime ? "1" : "0";
    env["CV_VOLUME"] = c.volume;
    env["CV_REPLYTO"] = "git@vger.example.org";
    std::vector<std::string> inputs = c.message_by_message ? messages : std::vector<std::string>{mailbox};
    for (const std::string& input : inputs) {
      std::vector<std::string> args{"-c", "NONE", "-i", "-d", dir, "-l", "git"};
      if (c.message_by_message) args.insert(args.begin() + 2, "-u");
      run_result run = run_corvane({args, env, input, ""});
      ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(checked_pages(dir, c.mime), all_ok);
  }
}
