/*
 * Runs read_mailbox over small mailboxes written out by each test and compares what lands in the
 * global store, and in some tests what is printed, with expected text. Input goes in through a
 * temporary file or through standard input. The store is then turned into strings, in which "|"
 * closes each field or line, so one comparison covers a whole message. Settings, store and clock
 * are globals shared by all tests: the fixture resets them before each test, but a test that reads
 * several mailboxes must reset the store between reads. The two tests of fatal errors stand
 * outside the fixture and do their own resets.
 */
#include "mailbox/reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "dates/clock.h"
#include "mailbox/from_quoting.h"
#include "settings/settings.h"
#include "store/body.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace {

std::string rep(char c, std::size_t n) { return std::string(n, c); }

class MailboxReader : public ::testing::Test {
 protected:
  // GoogleTest runs this once per test, not once per table row, so loops over cases have to reset
  // for themselves whatever the previous case changed.
  void SetUp() override {
    reset_settings();
    reset_store();
    reset_clock();
    // With progress off a read prints nothing, so read_box gives an empty string unless the test
    // switches progress on before reading.
    settings.progress = 0;
    // Separator lines here carry no zone, and the expected separator dates end in this name, so
    // the results do not hang on the zone of the machine.
    clock_state.zone_name = "GMT";
    clock_state.current_year = "2024";
  }

  // Both read helpers write to this one path, so a second read in the same test works on the new
  // text in place of the earlier one.
  std::string mbox_path() const { return dir_.file("mbox"); }

  // Reads `text` as the mailbox file; gives what was written to stdout.
  std::string read_box(const std::string& text, bool update = false) {
    write_file(mbox_path(), text);
    ::testing::internal::CaptureStdout();
    // The store is not reset here. With `update`, the caller must first set
    // store.last_message_number to the number that the message read is to get.
    read_mailbox(mbox_path(), false, update);
    return ::testing::internal::GetCapturedStdout();
  }

  // Reads `text` from standard input; gives what was written to stdout.
  std::string read_box_from_stdin(const std::string& text) {
    write_file(mbox_path(), text);
    // Keeps a second descriptor for the real standard input, so that it can be put back after the
    // read; otherwise later tests in this process would find the mailbox file on descriptor 0.
    int saved = ::dup(STDIN_FILENO);
    // This descriptor is copied over descriptor 0 and then closed; the copy keeps the file open
    // for the reader.
    int fd = ::open(mbox_path().c_str(), O_RDONLY);
    ::dup2(fd, STDIN_FILENO);
    ::close(fd);
    ::testing::internal::CaptureStdout();
    // The true argument selects standard input. The path given is not the file written above, so
    // the messages can reach the store only through descriptor 0.
    read_mailbox("mbox-is-not-read", true, false);
    std::string out = ::testing::internal::GetCapturedStdout();
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    return out;
  }

  // The fields of message n, "date|name|email|msgid|subject|inreplyto|fromdate".
  static std::string fields(std::int32_t n) {
    const message_entry* entry = fetch_message(n);
    // A number without a message gives a marker and not a crash, so a wrong count shows up as a
    // plain text difference.
    if (entry == nullptr) return "(none)";
    const message_fields& f = entry->fields;
    return f.date + "|" + f.name + "|" + f.email + "|" + f.msgid + "|" + f.subject + "|" +
           f.inreplyto + "|" + f.fromdate;
  }

  // The body lines of message n, each followed by "|"; with `flags`, each
  // is preceded by "+" when it starts a line and "-" for a continuation.
  static std::string body(std::int32_t n, bool flags = false) {
    const message_entry* entry = fetch_message(n);
    if (entry == nullptr) return "(none)";
    // Pieces keep their newline, so "text\n|" is a whole line, while a bare "|" is a piece whose
    // text was emptied. "Subject: three\n||" therefore means the subject line and then one emptied
    // blank line.
    std::string dump;
    for (body_line line : entry->body) {
      if (flags) dump += line.starts_line ? "+" : "-";
      dump += line.text;
      dump += "|";
    }
    return dump;
  }

  // GoogleTest builds a new fixture object for each test, so no two tests share this folder.
  scoped_temp_dir dir_;
};

// The two separators differ in address and date, so a field taken over from the wrong message is
// visible. Each fromdate below is the date part of its separator line with the zone name added.
const std::string separator_a = "From joe@x.org Sun Jan 12 10:23:45 1997\n";
const std::string separator_b = "From ann@y.org Mon Jan 13 11:00:00 1997\n";
const std::string fromdate_a = "Sun Jan 12 10:23:45 1997 GMT";
const std::string fromdate_b = "Mon Jan 13 11:00:00 1997 GMT";

}  // namespace

// The folded second line of Content-Type has to go along with its header: it starts with blanks,
// as an In-Reply-To continuation does, and must not be taken for one.
TEST_F(MailboxReader, KeepsChosenHeadersAndDropsTheRest) {
  read_box(separator_a +
           "Received: from somewhere\n"
           "Return-Path: <joe@x.org>\n"
           "Date: Sun, 12 Jan 1997 10:23:45 -0500\n"
           "From: Joe Public <joe@x.org>\n"
           "X-Mailer: something\n"
           "Message-Id: <1@x.org>\n"
           "Cc: someone@x.org\n"
           "Flags: seen\n"
           "Subject: Hello\n"
           "In-Reply-To: <0@x.org>\n"
           "To: list@x.org\n"
           "Reply-To: other@x.org\n"
           "Content-Type: text/plain;\n"
           "    charset=us-ascii\n"
           "\n"
           "Body line\n"
           ">From quoted\n"
           "\n"
           "\n");
  EXPECT_EQ(store.last_message_number, 0);
  EXPECT_EQ(
      fields(0),
      "Sun, 12 Jan 1997 10:23:45 -0500|Joe Public|joe@x.org|1@x.org|Hello|0@x.org|" + fromdate_a);
  // The quoted line keeps its ">" here; undoing the quoting concerns the text kept as sent. The
  // two closing blank lines still count as pieces but are emptied, hence the "|||" at the end.
  EXPECT_EQ(body(0),
            "Date: Sun, 12 Jan 1997 10:23:45 -0500\n|From: Joe Public <joe@x.org>\n|"
            "Message-Id: <1@x.org>\n|Subject: Hello\n|In-Reply-To: <0@x.org>\n|To: list@x.org\n|"
            "\n|Body line\n|>From quoted\n|||");
  EXPECT_EQ(fetch_message(1), nullptr);
}

// "Message-ID" differs from the accepted "Message-Id" in one letter and is dropped like the
// others, so each field falls back to its placeholder or stays empty, and the body begins at the
// empty line.
TEST_F(MailboxReader, HeaderNamesMatchOnlyInTheirOwnCase) {
  read_box(separator_a +
           "Message-ID: <1@x.org>\n"
           "subject: lower case\n"
           "CC: upper@x.org\n"
           "DATE: today\n"
           "from: Joe <joe@x.org>\n"
           "\n"
           "text\n");
  EXPECT_EQ(fields(0), "(no date)|(no name)|(no email)||(no subject)||" + fromdate_a);
  EXPECT_EQ(body(0), "\n|text\n|");
}

// A line announcing a forwarded message shields just the one separator line after it. "From b" and
// "From c" are shielded, but "From d" follows "From c" and not an announcing line, so it starts
// message 1. No empty line is needed before a separator: "From e" splits right after "text".
TEST_F(MailboxReader, SeparatorLinesSplitMessagesUnlessForwarded) {
  read_box(separator_a +
           "Subject: one\n"
           "\n"
           "-- Forwarded message: --\n"
           "From b Tue Jan 14 10:00:00 1997\n"
           "inner\n"
           "-- Forwarded message: --\n"
           "From c Wed Jan 15 10:00:00 1997\n"
           "From d Thu Jan 16 10:00:00 1997\n"
           "Subject: two\n"
           "\n"
           "text\n"
           "From e Fri Jan 17 10:00:00 1997\n"
           "Subject: three\n"
           "\n");
  EXPECT_EQ(store.last_message_number, 2);
  // The shielded separator lines start no message, yet they are left out of the body as well; they
  // survive only in the text kept as sent.
  EXPECT_EQ(body(0),
            "Subject: one\n|\n|-- Forwarded message: --\n|inner\n|-- Forwarded message: --\n|");
  EXPECT_EQ(fields(1), "(no date)|(no name)|(no email)||two||Thu Jan 16 10:00:00 1997 GMT");
  EXPECT_EQ(body(1), "Subject: two\n|\n|text\n|");
  EXPECT_EQ(fields(2), "(no date)|(no name)|(no email)||three||Fri Jan 17 10:00:00 1997 GMT");
  EXPECT_EQ(body(2), "Subject: three\n||");
}

TEST_F(MailboxReader, InReplyToContinuationReplacesTheReferenceOnce) {
  read_box(separator_a +
           "In-Reply-To: Your message of Sun, 12 Jan 1997\n"
           "References: <x@y>\n"
           "\t<ref@host.org>\n"
           "    <second@host.org>\n"
           "Subject: s\n"
           "\n" +
           separator_b +
           "    <early@host.org>\n"
           "In-Reply-To: dated: Mon, 13 Jan 1997.\n"
           "    no address here <x>\n"
           "\n");
  EXPECT_EQ(fields(0), "(no date)|(no name)|(no email)||s|ref@host.org|" + fromdate_a);
  EXPECT_EQ(body(0),
            "In-Reply-To: Your message of Sun, 12 Jan 1997\n|\t<ref@host.org>\n|Subject: s\n||");
  // The reference is the text after "dated: " without the closing period, while the body keeps the
  // header line whole.
  EXPECT_EQ(fields(1),
            "(no date)|(no name)|(no email)||(no subject)|Mon, 13 Jan 1997|" + fromdate_b);
  EXPECT_EQ(body(1), "In-Reply-To: dated: Mon, 13 Jan 1997.\n||");
}

// The line of blanks and the CR LF line are dropped without ending the block, so Date and To after
// them still count as headers. The CR counts as content because the first line of this mailbox
// ends in a bare LF.
TEST_F(MailboxReader, HeaderEndsOnlyAtAnEmptyLine) {
  read_box(separator_a +
           "Subject: s\n"
           "   \n"
           "Date: later\n"
           "\r\n"
           "To: x@y\n"
           "\n"
           "body\n");
  EXPECT_EQ(fields(0), "later|(no name)|(no email)||s||" + fromdate_a);
  EXPECT_EQ(body(0), "Subject: s\n|Date: later\n|To: x@y\n|\n|body\n|");
}

// A message goes into the store once its header block has ended; the end of the file does not
// stand in for the empty line. The last number stays at -1, its value for an empty store.
TEST_F(MailboxReader, MessageWhoseHeaderNeverEndsIsNotStored) {
  read_box(separator_a + "Subject: s\nTo: x@y\n");
  EXPECT_EQ(store.last_message_number, -1);
  EXPECT_EQ(fetch_message(0), nullptr);
}

// The second message has no headers at all, so any field carried over from the first would show in
// place of a placeholder or an empty field.
TEST_F(MailboxReader, EveryMessageStartsWithFreshFields) {
  read_box(separator_a +
           "From: Joe Public <joe@x.org>\n"
           "Message-Id: <1@x.org>\n"
           "Subject: first\n"
           "Date: Sun, 12 Jan 1997 10:23:45 -0500\n"
           "In-Reply-To: <0@x.org>\n"
           "\n"
           "body\n" +
           separator_b + "\nbody two\n");
  EXPECT_EQ(fields(1), "(no date)|(no name)|(no email)||(no subject)||" + fromdate_b);
  EXPECT_EQ(body(1), "\n|body two\n|");
}

// The separator date stays empty and gets no placeholder, unlike the other date. The reference
// "first" comes from the subject, with its "Re: " taken off.
TEST_F(MailboxReader, FirstMessageWithoutSeparatorHasNoSeparatorDate) {
  read_box("Subject: Re: first\n\nbody\n");
  EXPECT_EQ(fields(0), "(no date)|(no name)|(no email)||Re: first|first|");
}

// The blank after "Re:" is required: "Re: topic" gives the reference "topic", "Re:topic" gives
// none. A given In-Reply-To wins over the subject.
TEST_F(MailboxReader, ReferenceFromSubjectOnlyWhenNoneGiven) {
  read_box(separator_a + "Subject: Re: topic\n\n" + separator_b +
           "Subject: Re: topic\nIn-Reply-To: <1@x>\n\n" + separator_a + "Subject: Re:topic\n\n");
  EXPECT_EQ(fetch_message(0)->fields.inreplyto, "topic");
  EXPECT_EQ(fetch_message(1)->fields.inreplyto, "1@x");
  EXPECT_EQ(fetch_message(2)->fields.inreplyto, "");
}

// Emptying works back from the end and stops at the first line that is not just a newline. Here
// the last two lines are emptied; the line holding a blank stops it, so the empty line before that
// one keeps its newline.
TEST_F(MailboxReader, TrailingBlankLinesAreEmptied) {
  read_box(separator_a + "\na\n\n \n\n\n");
  EXPECT_EQ(body(0), "\n|a\n|\n| \n|||");
}

TEST_F(MailboxReader, LongLinesArriveAsPiecesOf999) {
  // 2500 characters and a newline give pieces of 999, 999 and 502 plus the newline.
  std::string long_body = rep('b', 2500) + "\n";
  // The line fills its piece exactly, which leaves the newline as a piece of its own. Taken for an
  // empty line, it would end the header block and turn "Date: d" into body text.
  std::string to_line = "To: " + rep('t', 995) + "\n";  // 999 characters and the newline
  read_box(separator_a + "Subject: " + rep('s', 1200) + "\n" + to_line + "Date: d\n\n" + long_body);
  // Two limits meet in the subject: the field holds 99 characters, while the body line holds the
  // first piece, which is the 9 characters of "Subject: " and 990 more.
  EXPECT_EQ(fields(0), "d|(no name)|(no email)||" + rep('s', 99) + "||" + fromdate_a);
  // In the header the later pieces of a line are dropped, the newline piece
  // of the To line too; in the body every piece is kept.
  EXPECT_EQ(body(0, true), "+Subject: " + rep('s', 990) + "|+" + to_line.substr(0, 999) +
                               "|+Date: d\n|+\n|+" + rep('b', 999) + "|-" + rep('b', 999) + "|-" +
                               rep('b', 502) + "\n|");
}

// Only the first piece of a physical line can be a separator, a header, the
// end of the header block or an In-Reply-To continuation; the later pieces
// of an over-long line are body text, and in the header they are dropped.
TEST_F(MailboxReader, LaterPiecesOfALongLineStartNothing) {
  // At the start of a line this would be a valid separator, so only its place inside a longer line
  // keeps it from splitting the mailbox.
  const std::string forged = "From evil@z.org Mon Jan 13 11:00:00 1997\n";
  const std::string long_x = "X-Long: " + rep('p', 991);  // exactly one piece of 999
  struct {
    const char* label;
    std::string mailbox;
    bool update;
    std::int32_t last;
    std::string fields;
    std::string body;
  } cases[] = {
      {"body: separator text after 999 characters",
       separator_a + "Subject: s\n\n" + rep('p', 999) + forged + "after\n", false, 0,
       "(no date)|(no name)|(no email)||s||" + fromdate_a,
       "+Subject: s\n|+\n|+" + rep('p', 999) + "|-" + forged + "|+after\n|"},
      {"body: separator text after two pieces", separator_a + "\n" + rep('p', 1998) + forged, false,
       0, "(no date)|(no name)|(no email)||(no subject)||" + fromdate_a,
       "+\n|+" + rep('p', 999) + "|-" + rep('p', 999) + "|-" + forged + "|"},
      {"body: the newline piece is a trailing blank, the next separator splits",
       separator_a + "\n" + rep('p', 999) + "\n" + separator_b + "Subject: t\n\n", false, 1,
       "(no date)|(no name)|(no email)||(no subject)||" + fromdate_a,
       "+\n|+" + rep('p', 999) + "|-|"},
      {"header: a 998-character line ends in its newline",
       separator_a + "Subject: " + rep('p', 989) + "\nDate: d\n\nbody\n", false, 0,
       "d|(no name)|(no email)||" + rep('p', 99) + "||" + fromdate_a,
       "+Subject: " + rep('p', 989) + "\n|+Date: d\n|+\n|+body\n|"},
      {"header: the newline piece of a 999-character line does not end the header",
       separator_a + "Subject: " + rep('p', 990) + "\nDate: d\n\nbody\n", false, 0,
       "d|(no name)|(no email)||" + rep('p', 99) + "||" + fromdate_a,
       "+Subject: " + rep('p', 990) + "|+Date: d\n|+\n|+body\n|"},
      {"header: the second piece of a 1000-character line is dropped",
       separator_a + "Subject: " + rep('p', 991) + "\nDate: d\n\nbody\n", false, 0,
       "d|(no name)|(no email)||" + rep('p', 99) + "||" + fromdate_a,
       "+Subject: " + rep('p', 990) + "|+Date: d\n|+\n|+body\n|"},
      {"header: separator text in a later piece sets no date",
       separator_a + long_x + forged + "Subject: s\n\nbody\n", false, 0,
       "(no date)|(no name)|(no email)||s||" + fromdate_a, "+Subject: s\n|+\n|+body\n|"},
      {"header: a header name in a later piece is no header",
       separator_a + long_x + "Subject: forged\n" + long_x + "To: x@y\n\nbody\n", false, 0,
       "(no date)|(no name)|(no email)||(no subject)||" + fromdate_a, "+\n|+body\n|"},
      {"header: no In-Reply-To continuation in a later piece",
       separator_a + "In-Reply-To: <a@b.org>\n" + long_x + "    <forged@evil.org>\n\n", false, 0,
       "(no date)|(no name)|(no email)||(no subject)|a@b.org|" + fromdate_a,
       "+In-Reply-To: <a@b.org>\n|+|"},
      {"update: separator text in a later piece is kept",
       separator_a + "Subject: s\n\n" + rep('p', 999) + forged + separator_b + "end\n", true, 0,
       "(no date)|(no name)|(no email)||s||" + fromdate_a,
       "+Subject: s\n|+\n|+" + rep('p', 999) + "|-" + forged + "|+end\n|"},
  };
  // The subject lengths walk across the edge of a piece, counting 9 characters for "Subject: ".
  // With 989 more the line and its newline make 999 and fit one piece; with 990 the newline alone
  // spills over; with 991 one character and the newline do. In the third case the spilled newline
  // is emptied as a trailing blank, shown as "-|", and the separator after it still starts message
  // 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    reset_store();
    // An update reads its message under the last number, so 0 puts it where the checks below look
    // for it.
    if (c.update) store.last_message_number = 0;
    read_box(c.mailbox, c.update);
    EXPECT_EQ(store.last_message_number, c.last);
    // Looks one past the end, so a forged message that was stored but not counted would be caught
    // too.
    EXPECT_EQ(fetch_message(c.last + 1), nullptr);
    EXPECT_EQ(fields(0), c.fields);
    EXPECT_EQ(body(0, true), c.body);
  }
}

namespace {

// Every message of the store: its fields and its lines with their flags.
std::string dump_store() {
  std::string dump;
  // Stops at the first number without a message and does not consult last_message_number, so the
  // tests check that count apart from the dump.
  for (std::int32_t n = 0; const message_entry* entry = fetch_message(n); ++n) {
    const message_fields& f = entry->fields;
    dump += f.date + "|" + f.name + "|" + f.email + "|" + f.msgid + "|" + f.subject + "|" +
            f.inreplyto + "|" + f.fromdate + "\n";
    for (body_line line : entry->body) {
      dump += line.starts_line ? "+" : "-";
      dump += line.text;
      dump += "|";
    }
    dump += "\n";
  }
  return dump;
}

// Expects text with bare LF ends; a line that already ended in CR LF would come out with CR CR LF,
// which the reader treats differently.
std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

// A mailbox whose first line ends in CR LF gives the messages of the same
// mailbox with bare LF ends, byte for byte: fields, lines and pieces.
TEST_F(MailboxReader, CrLfMailboxGivesTheMessagesOfItsLfTwin) {
  // The long body lines check that the CR is gone before lines are cut into pieces. 998 characters
  // and LF fill one piece of 999; with the CR counted they would make 1000 and spill into a second
  // piece, and the dumps would differ.
  const std::string mailbox = separator_a +
                              "Received: from somewhere\n"
                              "Date: Sun, 12 Jan 1997 10:23:45 -0500\n"
                              "From: Joe Public <joe@x.org>\n"
                              "Message-Id: <1@x.org>\n"
                              "Subject: Hello\n"
                              "\n"
                              "Body line\n"
                              ">From quoted\n"
                              "-- Forwarded message: --\n"
                              "From b Tue Jan 14 10:00:00 1997\n" +
                              rep('l', 998) + "\n" + rep('m', 999) + "\n" + rep('n', 1500) + "\n" +
                              "\n" + separator_b +
                              "From: ann@y.org (Ann)\n"
                              "Subject: Re: Hello\n"
                              "In-Reply-To: Your message of Sun, 12 Jan 1997\n"
                              "\t<1@x.org>\n"
                              "   \n"
                              "To: list@x.org\n"
                              "\n"
                              "Reply\n"
                              "\n";
  read_box(mailbox);
  std::string from_lf = dump_store();
  // Stops the test if the bare LF read went wrong, since two empty dumps would compare equal and
  // prove nothing.
  ASSERT_EQ(store.last_message_number, 1);
  EXPECT_EQ(fields(1), "(no date)|Ann|ann@y.org||Re: Hello|1@x.org|" + fromdate_b);

  // Empties the store so that the next dump holds the second read alone, numbered from 0 like the
  // first.
  reset_store();
  read_box(with_crlf(mailbox));
  EXPECT_EQ(store.last_message_number, 1);
  EXPECT_EQ(dump_store(), from_lf);
  EXPECT_EQ(dump_store().find('\r'), std::string::npos);

  reset_store();
  read_box_from_stdin(with_crlf(mailbox));
  EXPECT_EQ(dump_store(), from_lf);
}

// The first line settles the mode for the whole mailbox. After a CR LF first line, one CR before
// each LF is removed and bare LF lines are taken as they are, so CR CR LF still leaves a CR and is
// no empty line. After a bare LF first line every CR is content: "\r\n" neither ends the header,
// which leaves nothing stored and -1 as the last number, nor is emptied at the end of a body.
TEST_F(MailboxReader, MixedLineEndsFollowTheFirstLine) {
  const std::string separator_crlf = "From joe@x.org Sun Jan 12 10:23:45 1997\r\n";
  struct {
    const char* label;
    std::string mailbox;
    std::int32_t last;
    std::string body;
  } cases[] = {
      {"CR LF first: a bare LF empty line ends the header too",
       separator_crlf + "Subject: s\r\n\nbody\nmore\r\n", 0, "+Subject: s\n|+\n|+body\n|+more\n|"},
      {"CR LF first: a stray CR stays, CR CR LF leaves one CR",
       separator_crlf + "Subject: s\r\n\r\na\rb\r\nc\r\r\n", 0,
       "+Subject: s\n|+\n|+a\rb\n|+c\r\n|"},
      {"CR LF first: a line of CR CR LF does not end the header",
       separator_crlf + "Subject: s\r\n\r\r\nTo: x@y\r\n\r\nbody\r\n", 0,
       "+Subject: s\n|+To: x@y\n|+\n|+body\n|"},
      {"bare LF first: CR LF lines never end the header",
       separator_a + "Subject: s\r\n\r\nbody\r\n", -1, "(none)"},
      {"bare LF first: CRs stay in the lines", separator_a + "To: x@y\r\n\nbody\r\n" + "\r\n", 0,
       "+To: x@y\r\n|+\n|+body\r\n|+\r\n|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    reset_store();
    read_box(c.mailbox);
    EXPECT_EQ(store.last_message_number, c.last);
    EXPECT_EQ(body(0, true), c.body);
  }
}

TEST_F(MailboxReader, NulBytesAreReadAsQuestionMarks) {
  // The length is given because a string built from the bare literal would stop at its first NUL.
  // The 23 characters run through the last newline, so the count must change with the text.
  read_box(separator_a + std::string("Subject: a\0b\n\nx\0y\nlast\n", 23));
  EXPECT_EQ(fetch_message(0)->fields.subject, "a?b");
  EXPECT_EQ(body(0), "Subject: a?b\n|\n|x?y\n|last\n|");
}

TEST_F(MailboxReader, NulCannotForgeASeparator) {
  // The replaced NUL makes the line start with "From?" and not with "From " and its blank, so it
  // stays body text. The length, 48, again covers the literal with its NUL.
  read_box(separator_a + std::string("Subject: a\n\nFrom\0x Tue Jan 14 10:00:00 1997\nend\n", 48));
  EXPECT_EQ(store.last_message_number, 0);
  EXPECT_EQ(body(0), "Subject: a\n|\n|From?x Tue Jan 14 10:00:00 1997\n|end\n|");
}

// The count sits in a field four characters wide: four blanks at first, then four backspaces and
// the new number for each update. With 25 messages that gives 10, 20 and the closing 25.
TEST_F(MailboxReader, ProgressCountsEveryTenMessages) {
  settings.progress = 1;
  std::string mailbox;
  for (int i = 0; i < 25; ++i) mailbox += separator_a + "Subject: m\n\nbody\n";
  EXPECT_EQ(read_box(mailbox), "Loading mailbox \"" + mbox_path() +
                                   "\"...    \b\b\b\b  10\b\b\b\b  20\b\b\b\b  25 articles.\n");
  // Numbers start at 0, so 25 messages end at 24.
  EXPECT_EQ(store.last_message_number, 24);
  EXPECT_NE(fetch_message(24), nullptr);
}

// No file name is shown for standard input. Two messages do not reach the first step of ten, so
// only the closing count appears.
TEST_F(MailboxReader, ProgressFromStandardInput) {
  settings.progress = 1;
  EXPECT_EQ(read_box_from_stdin(separator_a + "\nbody\n" + separator_b + "\nbody\n"),
            "Loading mailbox...    \b\b\b\b   2 articles.\n");
  EXPECT_EQ(fields(1), "(no date)|(no name)|(no email)||(no subject)||" + fromdate_b);
}

TEST_F(MailboxReader, EmptyMailboxStoresNothing) {
  settings.progress = 1;
  // The closing count is printed even when no message was found.
  EXPECT_EQ(read_box(""), "Loading mailbox \"" + mbox_path() + "\"...    \b\b\b\b   0 articles.\n");
  EXPECT_EQ(store.last_message_number, -1);
  EXPECT_EQ(fetch_message(0), nullptr);
}

TEST_F(MailboxReader, NoProgressWhenOff) { EXPECT_EQ(read_box(separator_a + "\nbody\n"), ""); }

TEST_F(MailboxReader, UpdateModeReadsOneMessageWithTheNextNumber) {
  // Puts messages 0 and 1 into the store by hand, in place of an archive read earlier, so that
  // message 2 can come only from the read below.
  for (std::int32_t n = 0; n < 2; ++n) {
    body_builder old_body;
    old_body.append_body_line("old\n");
    message_fields old;
    old.subject = "old " + std::to_string(n);
    insert_message(n, old, keep_body(store.bodies, old_body));
    insert_sorted_all(n, old.subject);
  }
  // In an update this is the number for the new message, set before the read, and not the last one
  // already stored; the read leaves it unchanged.
  store.last_message_number = 2;
  settings.progress = 1;
  std::string out = read_box(separator_a +
                                 "Subject: new\n"
                                 "\n"
                                 "body\n" +
                                 separator_b + "more\n" + separator_a + "Subject: other\n\n",
                             true);
  // An update prints its own line without a count, since it reads a single message.
  EXPECT_EQ(out, "Reading new header...\n");
  EXPECT_EQ(store.last_message_number, 2);
  EXPECT_EQ(fields(2), "(no date)|(no name)|(no email)||new||" + fromdate_a);
  // Later separator lines do not split in an update. They are dropped from the body and the lines
  // after them are kept, so "Subject: other" is plain body text here.
  EXPECT_EQ(body(2), "Subject: new\n|\n|body\n|more\n|Subject: other\n||");
  EXPECT_EQ(fetch_message(3), nullptr);
}

// The last number stays at 0 although message 0 does not exist. After an update, fetch_message
// tells whether a message was stored; the number does not.
TEST_F(MailboxReader, UpdateModeWithoutMessageStoresNothing) {
  store.last_message_number = 0;
  read_box(separator_a + "Subject: never ended\n", true);
  EXPECT_EQ(store.last_message_number, 0);
  EXPECT_EQ(fetch_message(0), nullptr);
}

TEST(MailboxReaderDeath, MissingFileEndsTheRun) {
  reset_settings();
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. Eq
  // compares everything the child writes to standard error, so any extra output there fails the
  // test as well.
  EXPECT_EXIT(read_mailbox("/nonexistent/dir/mbox", false, false), testing::ExitedWithCode(255),
              testing::Eq("corvane: Couldn't open mail archive \"/nonexistent/dir/mbox\".\n"
                          "corvane: type \"corvane -z\" for options.\n"));
}

// A folder that is no Maildir, MH folder or folder of mailbox files (here
// an empty one) is an error, not an empty mailbox.
TEST(MailboxReaderDeath, UnreadableInputEndsTheRun) {
  reset_settings();
  reset_store();
  scoped_temp_dir dir;
  EXPECT_EXIT(read_mailbox(dir.path(), false, false), testing::ExitedWithCode(255),
              testing::Eq("corvane: Couldn't read mail archive \"" + dir.path() +
                          "\": a folder must be a Maildir (cur/ and new/), an MH folder (numbered "
                          "files) or a folder of mailbox files.\n"
                          "corvane: type \"corvane -z\" for options.\n"));
}

namespace {

// Every message as kept as sent: "<separator>|<text>" each, "#" after each;
// "-" for a message kept without.
std::string raw_dump() {
  std::string dump;
  // Refused messages take no number, so they leave no "-" and no gap in this dump.
  for (std::int32_t n = 0; fetch_message(n) != nullptr; ++n) {
    const raw_message* raw = fetch_raw_message(n);
    dump += raw == nullptr ? std::string("-") : std::string(raw->separator) + "|" + std::string(raw->text);
    dump += "#";
  }
  return dump;
}

}  // namespace

// With raw on, each message keeps every byte from its separator line to the
// next: lines the page drops, CR LF ends and NUL bytes, with "From "
// quoting undone as the raw setting says.
TEST_F(MailboxReader, KeepsEachMessageAsSent) {
  // Built with a count, because a NUL given as a plain literal would make an empty string.
  const std::string nul(1, '\0');
  // With over 1200 characters this line arrives in two pieces, and the kept separator must still
  // be whole.
  const std::string long_separator = "From " + rep('j', 1200) + "@x.org Sun Jan 12 10:23:45 1997\n";
  struct {
    const char* label;
    int raw;
    bool update;
    std::string input;
    std::string expected;
  } cases[] = {
      {"dropped headers and quoted lines, mboxo", 1, false,
       separator_a + "Received: from x\nX-Mailer: y\nSubject: a\n\n>From here\n>>From there\n\n" + separator_b +
           "Subject: b\n\nend",
       separator_a + "|Received: from x\nX-Mailer: y\nSubject: a\n\nFrom here\n>>From there\n\n#" + separator_b +
           "|Subject: b\n\nend#"},
      {"quoted lines, mboxrd", 2, false, separator_a + "Subject: a\n\n>From here\n>>From there\n> From not\n",
       separator_a + "|Subject: a\n\nFrom here\n>From there\n> From not\n#"},
      {"raw 0 keeps nothing", 0, false, separator_a + "Subject: a\n\nbody\n", "-#"},
      {"CR LF and NUL bytes", 1, false,
       "From joe@x.org Sun Jan 12 10:23:45 1997\r\nSubject: a\r\n\r\nx" + nul + "y\r\n>From z\r\n",
       "From joe@x.org Sun Jan 12 10:23:45 1997\r\n|Subject: a\r\n\r\nx" + nul + "y\r\nFrom z\r\n#"},
      {"forwarded separator stays in the text", 1, false,
       separator_a + "Subject: a\n\n----- Forwarded message:\n" + separator_b + "x\n",
       separator_a + "|Subject: a\n\n----- Forwarded message:\n" + separator_b + "x\n#"},
      {"no separator line", 1, false, "Subject: a\n\nbody\n" + separator_b + "Subject: b\n\n",
       std::string(stand_in_separator) + "|Subject: a\n\nbody\n#" + separator_b + "|Subject: b\n\n#"},
      {"second From line of a header block", 1, false, separator_a + separator_b + "Subject: a\n\n",
       separator_a + "|" + separator_b + "Subject: a\n\n#"},
      {"separator longer than a piece", 1, false, long_separator + "Subject: a\n\nbody\n",
       long_separator + "|Subject: a\n\nbody\n#"},
      {"update: the rest of the input, From lines too", 1, true,
       separator_a + "Subject: a\n\nbody\n" + separator_b + ">From x\n",
       separator_a + "|Subject: a\n\nbody\n" + separator_b + "From x\n#"},
  };
  // Setting 1 takes the ">" off ">From " lines alone, so ">>From there" stays as it is; setting 2
  // takes one ">" off a longer run too, giving ">From there". "> From not" has a blank after the
  // ">" and is left alone by both. A message without a separator line gets stand_in_separator, and
  // a last line without a newline is kept without one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    reset_store();
    if (c.update) store.last_message_number = 0;  // an archive without pages
    // Must be set before the read, because the text as sent is kept while reading; with 0 the
    // message is stored without it and shows as "-".
    settings.raw = c.raw;
    read_box(c.input, c.update);
    EXPECT_EQ(raw_dump(), c.expected);
  }
}

// The refused message leaves neither text nor number, so Ann's message is message 0. Hiding
// reaches the separator line, the headers, the Message-Id and the body, and there the encoded form
// "ann%40y.org" becomes "ann at y.org" as well.
TEST_F(MailboxReader, KeepsMessagesAsSentWithAddressesHiddenAndRefusedOnesLeftOut) {
  settings.raw = 1;
  settings.hideaddresses = 1;
  settings.noarchive = 1;
  read_box(separator_a + "From: Joe <joe@x.org>\nX-No-Archive: yes\n\nsecret\n" + separator_b +
           "From: Ann <ann@y.org>\nMessage-Id: <1@y.org>\n\nmail ann%40y.org\n");
  EXPECT_EQ(raw_dump(),
            "From ann at y.org Mon Jan 13 11:00:00 1997\n|From: Ann <ann at y.org>\nMessage-Id: <1 at "
            "y.org>\n\nmail ann at y.org\n#");
}
