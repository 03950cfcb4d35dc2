// Whole runs with the raw setting: every message saved as sent and every
// thread as a mailbox, read back by the programs list readers use (git
// mailsplit, git am, Python's mailbox module) into exactly the messages of
// the mailbox; archives built message by message with the same files; and
// the reply link of the replyto setting parsed back by a URL parser.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/archive_tree.h"
#include "e2e/link_check.h"
#include "support/run_binary.h"
#include "support/split_mailbox.h"
#include "support/temp_dir.h"

namespace {

using environment = std::map<std::string, std::string>;

std::string source_file(const std::string& relative) { return std::string(CORVANE_SOURCE_DIR) + "/" + relative; }

std::string fixture(const std::string& name) { return read_file(source_file("tests/e2e/raw/" + name)); }

// The environment of a run with `extra` settings.
environment settings_env(const std::string& home, const environment& extra) {
  environment env = quiet_environment(home);
  env.insert(extra.begin(), extra.end());
  return env;
}

// A normal run of `mailbox` into `dir`.
run_result convert(const std::string& mailbox, const std::string& dir, const environment& extra) {
  scoped_temp_dir home;
  return run_corvane({{"-c", "NONE", "-i", "-d", dir, "-l", "raw"}, settings_env(home.path(), extra), mailbox, ""});
}

// One update run per message of `mailbox` into `dir`.
void convert_message_by_message(const std::string& mailbox, const std::string& dir, const environment& extra) {
  scoped_temp_dir home;
  for (const std::string& message : split_messages(mailbox)) {
    run_result update = run_corvane(
        {{"-c", "NONE", "-u", "-i", "-d", dir, "-l", "raw"}, settings_env(home.path(), extra), message, ""});
    ASSERT_EQ(update.status, 0) << update.err;
  }
}

// A message as the mailbox's writer was given it: its separator line and
// its text.
struct sent_message {
  std::string separator;
  std::string text;
};

// The messages of a mailbox whose lines begin "From " only as separators,
// with the quoting of "From " lines undone: for mboxrd one ">" off every
// line of ">"s and "From ", for mboxo only off ">From ". The oracle the
// saved files are held against, written apart from corvane's reader.
std::vector<sent_message> sent_messages(const std::string& mailbox, bool mboxrd) {
  std::vector<sent_message> messages;
  for (std::size_t at = 0; at < mailbox.size();) {
    std::size_t end = mailbox.find('\n', at);
    end = end == std::string::npos ? mailbox.size() : end + 1;
    std::string line = mailbox.substr(at, end - at);
    at = end;
    if (line.starts_with("From ")) {
      messages.push_back({line, ""});
      continue;
    }
    std::size_t depth = line.find_first_not_of('>');
    bool quoted = depth != std::string::npos && depth > 0 && line.compare(depth, 5, "From ") == 0;
    if (quoted && (mboxrd || depth == 1)) line.erase(0, 1);
    messages.back().text += line;
  }
  return messages;
}

// The saved messages directly in `dir`: names of digits and ".txt".
std::vector<std::string> saved_message_names(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& name : file_names(dir)) {
    std::string stem = name.substr(0, name.size() - 4);
    if (name.ends_with(".txt") && !stem.empty() && stem.find_first_not_of("0123456789") == std::string::npos)
      names.push_back(name);
  }
  return names;
}

std::string number_name(int n, const std::string& extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%.4d%s", n, extension.c_str());
  return name;
}

// The files of `dir/out` that a program's run left there, in name order.
std::vector<std::string> output_files(const std::string& out) {
  std::vector<std::string> texts;
  for (const std::string& name : file_names(out)) texts.push_back(read_file(out + "/" + name));
  return texts;
}

const environment tool_environment{{"PATH", "/usr/bin:/bin"}, {"HOME", "/nonexistent"}, {"LC_ALL", "C"}};

// The messages of a thread mailbox as git mailsplit (reading mboxrd) cuts
// them, each with its "From " line.
std::vector<std::string> split_by_git(const std::string& mbox) {
  scoped_temp_dir out;
  std::vector<std::string> argv{"git", "mailsplit", "--mboxrd", "--keep-cr", "-o" + out.path(), mbox};
  run_result split = run_process({argv, tool_environment});
  EXPECT_EQ(split.status, 0) << split.err;
  return output_files(out.path());
}

// Reads a mailbox with Python's mailbox.mbox and writes each message's bytes
// (its "From " line left out, the mboxrd quoting undone) to a file of its
// own, numbered from 0 in the mailbox's order.
constexpr const char* python_split_script = R"(
import mailbox, os, re, sys
box = mailbox.mbox(sys.argv[1], create=False)
for i, key in enumerate(box.keys()):
    data = re.sub(rb'(?m)^>(>*From )', rb'\1', box.get_bytes(key))
    with open(os.path.join(sys.argv[2], '%04d' % i), 'wb') as out:
        out.write(data)
)";

std::vector<std::string> split_by_python(const std::string& mbox) {
  scoped_temp_dir out;
  run_result split = run_process({{"python3", "-c", python_split_script, mbox, out.path()}, tool_environment});
  EXPECT_EQ(split.status, 0) << split.err;
  return output_files(out.path());
}

// Python's mbox reader takes the empty line before the next "From " line
// (or the end) as the mailbox's, not the message's: a text ending in an
// empty LF line comes back without it.
bool same_as_python_reads_it(const std::string& text, const std::string& read) {
  return read == text || (read + "\n" == text && text.ends_with("\n\n"));
}

// `text` with its CR LF line ends as LF, as thread mailboxes hold them.
std::string with_lf_line_ends(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

struct round_trip_case {
  const char* label;
  const char* mailbox;  // in tests/e2e/raw
  environment settings;
  bool mboxrd;
  std::vector<std::vector<int>> threads;  // each thread's members in order
};

const std::vector<round_trip_case>& round_trip_cases() {
  static const std::vector<round_trip_case> cases{
      {"patch series, modern mail", "series.mbox", {{"CV_RAW", "1"}, {"CV_MIME", "1"}}, false,
       {{0, 1, 4, 3, 5}, {2}}},
      {"patch series, plain mail", "series.mbox", {{"CV_RAW", "1"}}, false, {{0, 1, 3, 5}, {2}, {4}}},
      {"From lines in bodies", "quoted.mbox", {{"CV_RAW", "1"}}, false, {{0, 1}}},
      {"mboxrd", "mboxrd.mbox", {{"CV_RAW", "2"}}, true, {{0, 1}}},
      {"CR LF", "crlf.mbox", {{"CV_RAW", "1"}}, false, {{0, 2}, {1}}},
      {"MIME with an attachment", "mime.mbox", {{"CV_RAW", "1"}, {"CV_MIME", "1"}}, false, {{0, 1}}},
  };
  return cases;
}

// The expected thread folder of a case: its mailboxes and separator file.
std::vector<std::string> expected_thread_folder(const round_trip_case& c) {
  std::vector<std::string> names;
  for (const std::vector<int>& members : c.threads) names.push_back(number_name(members.front(), ".mbox"));
  names.push_back("separators-0.txt");
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Each saved message is the message's bytes in the mailbox, quoting undone;
// each thread mailbox gives the thread's messages byte for byte to git
// mailsplit (told to keep CRs: it finds none, line ends are LF), and the
// same messages to Python's mailbox module.
TEST(RawFiles, SavedMessagesAndThreadMailboxesGiveBackTheMailboxsMessages) {
  for (const round_trip_case& c : round_trip_cases()) {
    SCOPED_TRACE(c.label);
    scoped_temp_dir work;
    std::string dir = work.file("out");
    std::string mailbox = fixture(c.mailbox);
    run_result run = convert(mailbox, dir, c.settings);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<sent_message> sent = sent_messages(mailbox, c.mboxrd);
    ASSERT_EQ(saved_message_names(dir).size(), sent.size());
    for (std::size_t n = 0; n < sent.size(); ++n)
      EXPECT_EQ(read_file(dir + "/" + number_name(static_cast<int>(n), ".txt")), sent[n].text) << n;
    EXPECT_EQ(file_names(dir + "/t"), expected_thread_folder(c));
    for (const std::vector<int>& members : c.threads) {
      std::string mbox = dir + "/t/" + number_name(members.front(), ".mbox");
      SCOPED_TRACE(mbox);
      std::vector<std::string> by_git = split_by_git(mbox);
      std::vector<std::string> by_python = split_by_python(mbox);
      ASSERT_EQ(by_git.size(), members.size());
      ASSERT_EQ(by_python.size(), members.size());
      for (std::size_t i = 0; i < members.size(); ++i) {
        const sent_message& message = sent[static_cast<std::size_t>(members[i])];
        std::string text = with_lf_line_ends(message.text);
        EXPECT_EQ(by_git[i], with_lf_line_ends(message.separator) + text) << members[i];
        EXPECT_TRUE(same_as_python_reads_it(text, by_python[i])) << members[i] << "\n" << by_python[i];
      }
    }
  }
}

namespace {

// Runs git with `args` in `repo`, the identity of a test committer.
run_result git_in(const std::string& repo, std::vector<std::string> args) {
  environment env = tool_environment;
  env["GIT_CONFIG_NOSYSTEM"] = "1";
  env["GIT_AUTHOR_NAME"] = env["GIT_COMMITTER_NAME"] = "Test Committer";
  env["GIT_AUTHOR_EMAIL"] = env["GIT_COMMITTER_EMAIL"] = "committer@example.org";
  env["GIT_AUTHOR_DATE"] = env["GIT_COMMITTER_DATE"] = "2026-03-01T10:00:00Z";
  args.insert(args.begin(), "git");
  return run_process({args, env, "", repo});
}

// The first version of the kiln controller, which the series patches.
const char* const kiln_c =
    "#include <stdio.h>\n"
    "\n"
    "/* Fires the kiln to the given temperature. */\n"
    "int fire(int celsius)\n"
    "{\n"
    "\tif (celsius > 1300)\n"
    "\t\treturn -1;\n"
    "\tprintf(\"firing to %d\\n\", celsius);\n"
    "\treturn 0;\n"
    "}\n";
const char* const kiln_readme = "kiln - a tiny kiln controller\n\nBuild with: cc -o kiln kiln.c main.c\n";

// `mailbox` as a mail program of 2000 on a CR LF system would have written
// it: every separator line's time without seconds and with a zone before
// the year ("Mon Mar  2 08:59 MET 2026"), `seconds` in their place (":00"
// for the form a thread mailbox gives back, "" for the mailbox itself).
std::string separators_without_seconds(const std::string& mailbox, const std::string& seconds,
                                       const std::string& zone) {
  std::string out;
  for (std::size_t at = 0; at < mailbox.size();) {
    std::size_t end = mailbox.find('\n', at);
    std::string line = mailbox.substr(at, end - at);
    at = end + 1;
    if (line.starts_with("From ")) {
      // "... 08:59:04 2026": the seconds are the three bytes before " yyyy".
      line = line.substr(0, line.size() - 8) + seconds + zone + line.substr(line.size() - 5);
    }
    out += line + "\n";
  }
  return out;
}

std::string with_crlf_line_ends(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

bool git_missing() { return run_process({{"git", "--version"}, tool_environment}).status != 0; }

}  // namespace

// A thread mailbox made from a CR LF mailbox whose separator lines have no
// seconds (which git mailsplit takes for no separator lines at all) holds
// each message after a separator line git reads and with LF line ends.
TEST(RawFiles, GitSplitsThreadMailboxesOfCrLfMailWithoutSeconds) {
  if (git_missing()) GTEST_SKIP() << "git is not installed";
  const std::string series = fixture("series.mbox");
  scoped_temp_dir work;
  std::string dir = work.file("out");
  std::string mailbox = with_crlf_line_ends(separators_without_seconds(series, "", " MET"));
  ASSERT_EQ(convert(mailbox, dir, {{"CV_RAW", "1"}, {"CV_MIME", "1"}}).status, 0);
  // The saved messages keep the CR LF line ends.
  std::vector<sent_message> sent = sent_messages(mailbox, false);
  EXPECT_EQ(read_file(dir + "/0003.txt"), sent[3].text);
  std::vector<sent_message> expected = sent_messages(separators_without_seconds(series, ":00", ""), false);
  std::vector<std::string> by_git = split_by_git(dir + "/t/0000.mbox");
  const std::vector<int> members{0, 1, 4, 3, 5};
  ASSERT_EQ(by_git.size(), members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    const sent_message& message = expected[static_cast<std::size_t>(members[i])];
    EXPECT_EQ(by_git[i], message.separator + message.text) << members[i];
  }
}

// The thread mailbox of a patch series applies with git am to the
// repository it was made for: the cover letter and the review in between
// carry no patch and are dropped, and the commit message whose lines begin
// "From " (quoted in the list's mailbox) comes back as it was written.
// So does the series from a CR LF mailbox with separator lines without
// seconds.
TEST(RawFiles, GitAmAppliesThePatchSeriesFromItsThreadMailbox) {
  if (git_missing()) GTEST_SKIP() << "git is not installed";
  const std::string series = fixture("series.mbox");
  for (const std::string& mailbox :
       {series, with_crlf_line_ends(separators_without_seconds(series, "", " MET"))}) {
    SCOPED_TRACE(mailbox.substr(0, mailbox.find('\n')));
    scoped_temp_dir work;
    std::string dir = work.file("out");
    ASSERT_EQ(convert(mailbox, dir, {{"CV_RAW", "1"}, {"CV_MIME", "1"}}).status, 0);
    std::string repo = work.file("kiln");
    std::filesystem::create_directory(repo);
    write_file(repo + "/kiln.c", kiln_c);
    write_file(repo + "/README", kiln_readme);
    ASSERT_EQ(git_in(repo, {"init", "-q"}).status, 0);
    ASSERT_EQ(git_in(repo, {"add", "."}).status, 0);
    ASSERT_EQ(git_in(repo, {"commit", "-q", "-m", "kiln: first version"}).status, 0);

    run_result am =
        git_in(repo, {"am", "-q", "--empty=drop", "--patch-format=mboxrd", dir + "/t/0000.mbox"});
    ASSERT_EQ(am.status, 0) << am.out << am.err;
    EXPECT_EQ(git_in(repo, {"log", "--format=%an <%ae>: %s"}).out,
              "Hannah Weiss <hweiss@starlog.example.org>: README: build ramp.c too\n"
              "Hannah Weiss <hweiss@starlog.example.org>: ramp: count the steps of a firing ramp\n"
              "Hannah Weiss <hweiss@starlog.example.org>: kiln: refuse negative temperatures\n"
              "Test Committer <committer@example.org>: kiln: first version\n");
    EXPECT_EQ(git_in(repo, {"log", "-1", "--skip=1", "--format=%b"}).out,
              "From the potter's handbook: a ramp climbs in equal steps, the last one\n"
              "possibly shorter.\n"
              "\n"
              "From now on the controller plans ramps before it fires.\n\n");
    EXPECT_NE(read_file(repo + "/kiln.c").find("\tif (celsius < 0 || celsius > 1300)\n"),
              std::string::npos);
    EXPECT_TRUE(read_file(repo + "/ramp.c").starts_with("/* The number of steps of a ramp"));
    EXPECT_EQ(read_file(repo + "/README"),
              "kiln - a tiny kiln controller\n\nBuild with: cc -o kiln kiln.c ramp.c main.c\n");
  }
}

namespace {

// One message of a test mailbox, the minute of its date in the hour, its
// id, reference and subject.
std::string message(int minute, const std::string& id, const std::string& reference, const std::string& subject,
                    const std::string& body = "Text.\n") {
  char separator[80];
  std::snprintf(separator, sizeof separator, "From ann@example.org Mon Mar  2 09:%02d:00 2026\n", minute);
  std::string text = separator;
  text += "From: Ann <ann@example.org>\n";
  text += "Message-Id: <" + id + ">\n";
  if (!reference.empty()) text += "In-Reply-To: <" + reference + ">\n";
  text += "Subject: " + subject + "\n\n" + body + "\n";
  return text;
}

// Messages that reshape the threads of the ones before them: 3 is the
// message that 1 answered, 5 the subject that 4 answered, 7 closes a ring
// with 6, 8 answers itself.
const std::string reshaping_mailbox =
    message(0, "p1@x", "", "Plans") + message(1, "b1@x", "late@x", "Re: Budget") +
    message(2, "p2@x", "p1@x", "Re: Plans") + message(3, "late@x", "", "Budget") +
    message(4, "t1@x", "", "Re: Travel") + message(5, "t0@x", "", "Travel") +
    message(6, "r1@x", "r2@x", "Ring one") + message(7, "r2@x", "r1@x", "Ring two") +
    message(8, "s1@x", "s1@x", "Myself") + message(9, "p3@x", "p2@x", "Re: Plans", ">From the minutes.\n");

// "" when `a` and `b` hold the same saved messages and thread folder.
std::string compare_raw_files(const std::string& a, const std::string& b) {
  std::string report;
  if (saved_message_names(a) != saved_message_names(b)) report += "saved messages differ\n";
  for (const std::string& name : saved_message_names(a)) {
    std::string difference = first_difference(read_file(a + "/" + name), read_file(b + "/" + name));
    if (!difference.empty()) report += name + ": " + difference;
  }
  return report + compare_trees(a + "/t", b + "/t", {});
}

// The broken links of `dir` to saved messages and thread mailboxes.
std::vector<std::string> broken_raw_links(const std::string& dir) {
  std::vector<std::string> broken;
  for (const std::string& link : broken_links(dir))
    if (link.find(".txt") != std::string::npos || link.find(".mbox") != std::string::npos) broken.push_back(link);
  return broken;
}

// The line of links to the message as sent of every page of `dir`.
std::string saved_links_lines(const std::string& dir) {
  std::string lines;
  for (const std::string& name : file_names(dir)) {
    std::string page = read_file(dir + "/" + name);
    std::size_t at = page.find("<li> <b>Download:</b>");
    if (at != std::string::npos) lines += name + ": " + page.substr(at, page.find('\n', at) - at + 1);
  }
  return lines;
}

}  // namespace

// Message by message, the archive has after every update run exactly the
// saved messages and thread folder a normal run over the messages so far
// makes: a new message that answers an older one or takes older ones into
// its thread rewrites the mailboxes concerned and removes those of threads
// that are gone, and every page's links point at its thread's mailbox.
// With volumes too, whose update runs find the threads without a store of
// every message.
TEST(RawFiles, UpdateRunsKeepTheFilesOfANormalRunAsThreadsChange) {
  for (const char* volume : {"0", "month"}) {
    SCOPED_TRACE(std::string("volume ") + volume);
    environment settings{{"CV_RAW", "1"}, {"CV_VOLUME", volume}};
    scoped_temp_dir work;
    std::string updated = work.file("updated");
    std::vector<std::string> messages = split_messages(reshaping_mailbox);
    std::string so_far;
    for (std::size_t i = 0; i < messages.size(); ++i) {
      SCOPED_TRACE(i);
      so_far += messages[i];
      std::string normal = work.file("normal" + std::to_string(i));
      ASSERT_EQ(convert(so_far, normal, settings).status, 0);
      convert_message_by_message(messages[i], updated, settings);
      EXPECT_EQ(compare_raw_files(normal, updated), "");
      EXPECT_EQ(saved_links_lines(updated), saved_links_lines(normal));
      EXPECT_EQ(broken_raw_links(updated), std::vector<std::string>{});
    }
    EXPECT_EQ(file_names(updated + "/t"),
              (std::vector<std::string>{"0000.mbox", "0003.mbox", "0005.mbox", "separators-0.txt"}));
    EXPECT_EQ(read_file(updated + "/t/0003.mbox"), messages[3] + messages[1]);
  }
}

// The fixtures built message by message have the files of the normal run,
// with the reverse setting (which orders threads, not their members) and
// hidden addresses too.
TEST(RawFiles, ArchiveBuiltByUpdateRunsHasTheFilesOfTheNormalRun) {
  const environment variants[] = {{},
                                  {{"CV_REVERSE", "1"}, {"CV_HIDEADDRESSES", "1"}},
                                  {{"CV_VOLUME", "month"}},
                                  {{"CV_VOLUME", "week"}, {"CV_REVERSE", "1"}}};
  for (const round_trip_case& c : round_trip_cases()) {
    for (const environment& variant : variants) {
      std::string shown;
      for (const auto& [name, value] : variant) shown += " " + name + "=" + value;
      SCOPED_TRACE(std::string(c.label) + shown);
      environment settings = c.settings;
      settings.insert(variant.begin(), variant.end());
      scoped_temp_dir work;
      std::string mailbox = fixture(c.mailbox);
      ASSERT_EQ(convert(mailbox, work.file("normal"), settings).status, 0);
      convert_message_by_message(mailbox, work.file("updated"), settings);
      EXPECT_EQ(compare_raw_files(work.file("normal"), work.file("updated")), "");
    }
  }
}

namespace {

// The inode and modification time of every file below `dir`.
std::map<std::string, std::string> file_stamps(const std::string& dir) {
  std::map<std::string, std::string> stamps;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    struct stat st {};
    ::stat(entry.path().c_str(), &st);
    stamps[entry.path().lexically_relative(dir).string()] =
        std::to_string(st.st_ino) + " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }
  return stamps;
}

// The names whose stamps differ between `before` and `after`, or that only
// one of them has.
std::vector<std::string> changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  std::vector<std::string> names;
  for (const auto& [name, stamp] : after) {
    auto found = before.find(name);
    if (found == before.end() || found->second != stamp) names.push_back(name);
  }
  for (const auto& [name, stamp] : before)
    if (after.count(name) == 0) names.push_back(name + " (removed)");
  return names;
}

}  // namespace

// Each update run writes the mailboxes of the threads it changes and no
// other: a message that starts a thread starts a mailbox, a reply rewrites
// its thread's, a message that takes older ones into its thread removes
// the mailboxes of the threads they leave; the separator file takes its
// line every time.
TEST(RawFiles, UpdateRunWritesOnlyTheMailboxesOfTheThreadsItChanges) {
  scoped_temp_dir work;
  std::string dir = work.file("out");
  std::vector<std::string> messages = split_messages(reshaping_mailbox);
  const std::vector<std::string> changed_in_t[] = {
      {"t/0000.mbox"},                             // starts a thread
      {"t/0001.mbox"},                             // answers a message not there: starts one
      {"t/0000.mbox"},                             // a reply
      {"t/0001.mbox (removed)", "t/0003.mbox"},    // the message that 1 answered
      {"t/0004.mbox"},                             // "Re: Travel", nothing to answer yet
      {"t/0004.mbox (removed)", "t/0005.mbox"},    // "Travel"
      {"t/0006.mbox"},                             // answers a message not there
      {"t/0006.mbox (removed)"},                   // closes a ring with 6: neither in a thread
      {},                                          // answers itself
      {"t/0000.mbox"},                             // a reply deeper in the thread
  };
  ASSERT_EQ(std::size(changed_in_t), messages.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(i);
    std::map<std::string, std::string> before = file_stamps(work.path());
    convert_message_by_message(messages[i], dir, {{"CV_RAW", "1"}});
    std::vector<std::string> in_t;
    for (const std::string& name : changed(before, file_stamps(work.path())))
      if (name.starts_with("out/t/")) in_t.push_back(name.substr(4));
    std::vector<std::string> expected = changed_in_t[i];
    expected.push_back("t/separators-0.txt");
    std::sort(in_t.begin(), in_t.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(in_t, expected);
  }
}

// With both settings off nothing of them is written.
TEST(RawFiles, SettingsOffWriteNoneOfTheirFiles) {
  scoped_temp_dir work;
  std::string dir = work.file("out");
  ASSERT_EQ(convert(fixture("quoted.mbox"), dir, {}).status, 0);
  EXPECT_FALSE(file_exists(dir + "/t"));
  EXPECT_EQ(saved_message_names(dir), std::vector<std::string>{});
  for (const std::string& name : file_names(dir)) {
    EXPECT_EQ(read_file(dir + "/" + name).find("Download:"), std::string::npos) << name;
    EXPECT_EQ(read_file(dir + "/" + name).find("Reply to this message"), std::string::npos) << name;
  }
}

// The files of a small thread, written by hand: the saved messages (quoted
// lines of the mboxo mailbox undone, ">>From" kept), the thread mailbox
// (quoted again as mboxrd), the separator file and the reply's page with
// its links to them and its reply link.
TEST(RawFiles, SmallThreadGivesTheHandWrittenFiles) {
  scoped_temp_dir work;
  std::string dir = work.file("out");
  ASSERT_EQ(convert(fixture("quoted.mbox"), dir, {{"CV_RAW", "1"}, {"CV_REPLYTO", "planning@lists.example.org"}})
                .status,
            0);
  for (const char* name : {"0000.txt", "0001.txt", "0001.html", "t/0000.mbox", "t/separators-0.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(first_difference(fixture(std::string("expected/") + name), read_file(dir + "/" + name)), "");
  }
}

namespace {

// Prints, for each page given, the reply link's address, In-Reply-To and
// subject as a URL parser reads them back (after HTML unescaping), as one
// JSON line; "null" for a value the URL does not hold.
constexpr const char* reply_link_script = R"py(
import html, json, re, sys, urllib.parse
for path in sys.argv[1:]:
    page = open(path, encoding='utf-8').read()
    href = html.unescape(re.search(r'<li> <a href="([^"]*)">Reply to this message</a>', page).group(1))
    url = urllib.parse.urlsplit(href)
    fields = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True, strict_parsing=True))
    print(json.dumps([url.scheme, urllib.parse.unquote(url.path), fields.get('In-Reply-To'), fields.get('subject')],
                     ensure_ascii=False))
)py";

}  // namespace

// Subjects and ids with every character that means something in a URL or
// in HTML come back from the reply link exactly, and "Re:" is added once.
TEST(RawFiles, ReplyLinkParsesBackToTheExactValues) {
  struct {
    const char* subject_header;  // as the mail writes it
    const char* id_header;       // "" for none
    const char* parsed;          // scheme, address, In-Reply-To, subject
  } cases[] = {
      {"Re: kiln 2.0", "<re-1@example.org>",
       R"(["mailto", "list+kiln@lists.example.org", "<re-1@example.org>", "Re: kiln 2.0"])"},
      {"RE: shouting", "<re-2@example.org>",
       R"(["mailto", "list+kiln@lists.example.org", "<re-2@example.org>", "RE: shouting"])"},
      {"=?utf-8?q?Caf=C3=A9_cr=C3=A8me_=E2=82=AC?=", "<utf-8@example.org>",
       R"(["mailto", "list+kiln@lists.example.org", "<utf-8@example.org>", "Re: Café crème €"])"},
      {"Q & A #1: 100% sure?", "<50%off/2@example.org>",
       R"(["mailto", "list+kiln@lists.example.org", "<50%off/2@example.org>", "Re: Q & A #1: 100% sure?"])"},
      {"\"quoted\" 'single' <b>tag</b> a+b=c", "<a/b/c%41@example.org>",
       R"(["mailto", "list+kiln@lists.example.org", "<a/b/c%41@example.org>", "Re: \"quoted\" 'single' <b>tag</b> a+b=c"])"},
      {"No id", "", R"(["mailto", "list+kiln@lists.example.org", null, "Re: No id"])"},
  };
  std::string mailbox;
  int minute = 0;
  for (const auto& c : cases) {
    mailbox += "From ann@example.org Mon Mar  2 09:" + std::to_string(10 + minute++) + ":00 2026\n";
    mailbox += "From: Ann <ann@example.org>\nSubject: " + std::string(c.subject_header) + "\n";
    if (*c.id_header != '\0') mailbox += "Message-ID: " + std::string(c.id_header) + "\n";
    mailbox += "\nText.\n\n";
  }
  scoped_temp_dir work;
  std::string dir = work.file("out");
  ASSERT_EQ(convert(mailbox, dir, {{"CV_MIME", "1"}, {"CV_REPLYTO", "list+kiln@lists.example.org"}}).status, 0);
  std::vector<std::string> argv{"python3", "-c", reply_link_script};
  for (std::size_t n = 0; n < std::size(cases); ++n) argv.push_back(dir + "/" + number_name(static_cast<int>(n), ".html"));
  run_result parsed = run_process({argv, tool_environment});
  ASSERT_EQ(parsed.status, 0) << parsed.err;
  std::string expected;
  for (const auto& c : cases) expected += std::string(c.parsed) + "\n";
  EXPECT_EQ(parsed.out, expected);
}
