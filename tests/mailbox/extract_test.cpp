/*
 * Pins down how mail header lines become dates, senders, ids, subjects and reply references,
 * including placeholders, trimming and length limits. Most tests hand a table of inputs and
 * expected strings to check_cases(), which calls the extractor on each row. The sender test has
 * its own loop because it compares two outputs. The tests of the "From " line date share a
 * fixture, since their results take the zone and year from clock_state.
 */
#include "mailbox/extract.h"

#include <gtest/gtest.h>

#include <string>

#include "dates/clock.h"

namespace {

struct text_case {
  std::string input;
  std::string expected;
};

template <typename F>
void check_cases(const text_case* cases, std::size_t count, F extract) {
  for (std::size_t i = 0; i < count; ++i) {
    // All rows share one EXPECT_EQ, so this trace is what names the failing input. The check is
    // non-fatal and later rows still run.
    SCOPED_TRACE(::testing::Message() << "input: \"" << cases[i].input << "\"");
    EXPECT_EQ(extract(cases[i].input), cases[i].expected);
  }
}

// std::size() needs the array itself, not a pointer to it. A lambda given as extract may hold
// commas only inside parentheses, because the preprocessor would split the argument at others.
#define CHECK_CASES(cases, extract) check_cases(cases, std::size(cases), extract)

std::string rep(char c, std::size_t n) { return std::string(n, c); }

}  // namespace

// The value is read from the seventh character on: "Date:Sun" loses its S, and "Date:x" has
// nothing left and gives the placeholder. Two blanks after the colon leave one to trim, so that
// result is empty instead.
TEST(ExtractDate, Cases) {
  const text_case cases[] = {
      {"Date: Sun, 12 Jan 1997 10:23:45 -0500\n", "Sun, 12 Jan 1997 10:23:45 -0500"},
      {"Date:\n", "(no date)"},
      {"Date: \n", "(no date)"},
      {"Date:x\n", "(no date)"},
      {"Date:", "(no date)"},
      {"Date: x", "x"},
      {"Date:  \n", ""},
      {"Date:     \n", ""},
      {"Date:Sun, 12 Jan\n", "un, 12 Jan"},
      {"Date:\t  Tue\n", "Tue"},
      {"Date: a\r\n", "a\r"},
      {"Date: no newline at the end", "no newline at the end"},
      {"Date: " + rep('d', 78) + "\n", rep('d', 78)},
      {"Date: " + rep('d', 79) + "\n", rep('d', 79)},
      {"Date: " + rep('d', 80) + "\n", rep('d', 79)},
  };
  CHECK_CASES(cases, extract_date);
}

class ExtractFromLineDate : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_clock();
    // Set after the reset, so that the expected "GMT" and 2024 do not depend on the machine's zone
    // or today's date.
    clock_state.zone_name = "GMT";
    clock_state.current_year = "2024";
  }
};

// The date runs from the day name to the line end. Seconds are added only after two minute digits,
// so "10:2" stays as it is. At the limit of 79, a date of 75 and " GMT" just fit, 76 lose the T,
// and 81 leave no room for a zone.
TEST_F(ExtractFromLineDate, Cases) {
  const std::string usual = "Sun Jan 12 10:23:45 1997";  // 24 characters
  const text_case cases[] = {
      {"From joe@x.org " + usual + "\n", usual + " GMT"},
      {"From joe@x.org " + usual, usual + " GMT"},
      // A time without seconds gets ":00" and the current year; its own year goes.
      {"From joe@x.org Mon Jun 15 08:05 1998\n", "Mon Jun 15 08:05:00 2024 GMT"},
      {"From x Sun Jan 12 10:23\n", "Sun Jan 12 10:23:00 2024 GMT"},
      {"From x Sun Jan 12 10:2\n", "Sun Jan 12 10:2 GMT"},
      {"From x Sun Jan 12\n", "Sun Jan 12 GMT"},
      {"From joe@x.org\n", ""},
      {"From joe@x.org sun jan 12 10:23:45 1997\n", ""},
      // An earlier day of the week wins over an earlier position in the line.
      {"From Mon Sun Jan 12 10:23:45 1997\n", usual + " GMT"},
      {"From x Sat Jan 11 10:23:45 1997 Fri\n", "Sat Jan 11 10:23:45 1997 Fri GMT"},
      {"From x " + usual + "\r\n", usual + "\r GMT"},
      // The whole is cut at 79: date parts of 74, 75, 76 and 81 characters.
      {"From x " + usual + rep('y', 50) + "\n", usual + rep('y', 50) + " GMT"},
      {"From x " + usual + rep('y', 51) + "\n", usual + rep('y', 51) + " GMT"},
      {"From x " + usual + rep('y', 52) + "\n", (usual + rep('y', 52) + " GMT").substr(0, 79)},
      {"From x " + usual + rep('y', 57) + "\n", (usual + rep('y', 56) + " GMT").substr(0, 79)},
  };
  CHECK_CASES(cases, extract_from_line_date);
}

TEST_F(ExtractFromLineDate, LongZoneNameIsCutWithTheWhole) {
  clock_state.zone_name = "ABCDEFGHI";
  // 70 characters, a blank and 8 letters make 79, so the ninth letter of the zone name is dropped.
  std::string date = "Sun Jan 12 10:23:45 1997" + rep('y', 46);  // 70 characters
  EXPECT_EQ(extract_from_line_date("From x " + date + "\n"), date + " ABCDEFGH");
}

TEST(ExtractSender, Cases) {
  struct {
    std::string line;
    std::string name;
    std::string email;
  } cases[] = {
      {"From: \"Joe Q. Public\" <joe@example.com>\n", "Joe Q. Public", "joe@example.com"},
      {"From: Joe Public <joe@example.com>\n", "Joe Public", "joe@example.com"},
      {"From: Joe <joe@example.com> (Comment)\n", "Joe", "joe@example.com"},
      {"From: joe@example.com (Joe Public)\n", "Joe Public", "joe@example.com"},
      {"From: joe@example.com (Joe Public\n", "Joe Public", "joe@example.com"},
      {"From: joe@example.com\n", "joe@example.com", "joe@example.com"},
      {"From: joe@example.com", "joe@example.com", "joe@example.com"},
      {"From: <joe@example.com>\n", "", "joe@example.com"},
      {"From: joe (Joe Public)\n", "Joe Public", "joe"},
      {"From: (Joe)\n", "Joe", ""},
      {"From: Joe Public\n", "(no name)", "(no email)"},
      {"From:\n", "(no name)", "(no email)"},
      // The header name directly followed by the address.
      {"From:joe@example.com\n", "joe@example.com", "joe@example.com"},
      {"From:joe@example.com (Joe)\n", "Joe", "joe@example.com"},
      {"From: \"Joe\" joe@example.com\n", "joe@example.com", "joe@example.com"},
      // Names around the 79 bound: the blank before "<" is dropped when taken.
      {"From: " + rep('N', 77) + " <a@b>\n", rep('N', 77), "a@b"},
      {"From: " + rep('N', 78) + " <a@b>\n", rep('N', 78), "a@b"},
      {"From: " + rep('N', 79) + " <a@b>\n", rep('N', 79), "a@b"},
      {"From: " + rep('N', 80) + " <a@b>\n", rep('N', 79), "a@b"},
      {"From: a@b (" + rep('C', 80) + ")\n", rep('C', 79), "a@b"},
      // Addresses around the 79 bound.
      {"From: <" + rep('e', 76) + "@x>\n", "", rep('e', 76) + "@x"},
      {"From: <" + rep('e', 77) + "@x>\n", "", rep('e', 77) + "@x"},
      {"From: <" + rep('e', 78) + "@x>\n", "", rep('e', 78) + "@"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Filled beforehand so that a row expecting an empty string fails if extract_sender() leaves
    // an output untouched.
    std::string name = "old name";
    std::string email = "old email";
    extract_sender(c.line, name, email);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(email, c.email);
  }
}

// Backslashes are dropped only from an id in brackets. The first "<" counts, and without ">" the
// id runs to the line end.
TEST(ExtractMessageId, Cases) {
  const text_case cases[] = {
      {"Message-Id: <abc.123@example.org>\n", "abc.123@example.org"},
      {"Message-Id: <a\\b\\\\c@x>\n", "abc@x"},
      {"Message-Id: <abc@x.org\n", "abc@x.org"},
      {"Message-Id: <abc@x.org", "abc@x.org"},
      {"Message-Id: x <y@z> <w@v>\n", "y@z"},
      {"Message-Id: <>\n", ""},
      // Without "<": the value after the colon, white space around it removed.
      {"Message-Id:   abc@x.org \t\n", "abc@x.org"},
      {"Message-Id: a\\b c\n", "a\\b c"},
      {"Message-Id:\n", ""},
      {"Message-Id: " + rep('i', 80) + "\n", rep('i', 79)},
      // The 79 bound counts only the characters kept.
      {"Message-Id: <" + rep('i', 78) + ">\n", rep('i', 78)},
      {"Message-Id: <" + rep('i', 79) + ">\n", rep('i', 79)},
      {"Message-Id: <" + rep('i', 80) + ">\n", rep('i', 79)},
      {"Message-Id: <\\\\\\" + rep('i', 80) + ">\n", rep('i', 79)},
  };
  CHECK_CASES(cases, extract_message_id);
}

// The value starts at the tenth character, so "Subject:Hello" loses its H. A lone "Re:" in any
// letter case counts as no subject, but "Re: Re:" is kept. In the last row the cut at 99 leaves 98
// letters and a blank, which trimming removes.
TEST(ExtractSubject, Cases) {
  const text_case cases[] = {
      {"Subject: Hello there\n", "Hello there"},
      {"Subject:Hello\n", "ello"},
      {"Subject: \t  spaced  \t\r\n", "spaced"},
      {"Subject: no newline", "no newline"},
      {"Subject:\n", "(no subject)"},
      {"Subject: \n", "(no subject)"},
      {"Subject:", "(no subject)"},
      {"Subject: Re:\n", "(no subject)"},
      {"Subject: RE:  \n", "(no subject)"},
      {"Subject: rE:\n", "(no subject)"},
      {"Subject: Re: Re:\n", "Re: Re:"},
      {"Subject: Re: hello\n", "Re: hello"},
      {"Subject: " + rep('s', 98) + "\n", rep('s', 98)},
      {"Subject: " + rep('s', 99) + "\n", rep('s', 99)},
      {"Subject: " + rep('s', 100) + "\n", rep('s', 99)},
      // Cut first, then trimmed.
      {"Subject: " + rep('s', 98) + "  tail\n", rep('s', 98)},
  };
  CHECK_CASES(cases, extract_subject);
}

// A bracketed id wins over "message of". The date after "message of" loses an opening quote but
// keeps the closing one, and ends at a full stop or a lower-case "f", so "3 feb" stops after the
// 3. Ids are cut at 80 characters, dates at 239.
TEST(ExtractReplyReference, Cases) {
  const text_case cases[] = {
      {"In-Reply-To: <abc@x.org>\n", "abc@x.org"},
      {"In-Reply-To: <a\\bc@x\\>\n", "abc@x"},
      {"    <abc@x.org>\n", "abc@x.org"},
      {"In-Reply-To: Your message of \"Sun, 12 Jan 1997 10:23:45 -0500\"\n",
       "Sun, 12 Jan 1997 10:23:45 -0500\""},
      {"In-Reply-To: message of Sun, 12 Jan 1997 10:23:45 from joe\n",
       "Sun, 12 Jan 1997 10:23:45"},
      {"In-Reply-To: message of Wed, 3 feb 1999.\n", "Wed, 3"},
      {"In-Reply-To: message of Wed, 3 Feb 1999. Rest\n", "Wed, 3 Feb 1999"},
      {"In-Reply-To: message of from\n", ""},
      // "dated: " comes first, before an id in brackets.
      {"In-Reply-To: <abc@x> dated: Sun, 12 Jan 1997 10:23:45 -0500.\n",
       "Sun, 12 Jan 1997 10:23:45 -0500"},
      {"In-Reply-To: dated: no end", "no end"},
      {"In-Reply-To: <a@b> message of Mon\n", "a@b"},
      {"In-Reply-To: something else\n", ""},
      {"In-Reply-To:\n", ""},
      {"In-Reply-To: <" + rep('r', 79) + ">\n", rep('r', 79)},
      {"In-Reply-To: <" + rep('r', 80) + ">\n", rep('r', 80)},
      {"In-Reply-To: <" + rep('r', 81) + ">\n", rep('r', 80)},
      {"In-Reply-To: dated: " + rep('r', 238) + "\n", rep('r', 238)},
      {"In-Reply-To: dated: " + rep('r', 239) + "\n", rep('r', 239)},
      {"In-Reply-To: dated: " + rep('r', 240) + "\n", rep('r', 239)},
      {"In-Reply-To: message of " + rep('r', 240) + "\n", rep('r', 239)},
  };
  CHECK_CASES(cases, extract_reply_reference);
}

// Everything up to the prefix goes with it, repeatedly, but "RE:" is not a prefix. Trimming and
// the cut at 100 apply only when a prefix was found, so 150 plain letters come back whole.
TEST(StripReplyPrefix, Cases) {
  const text_case cases[] = {
      {"Hello", "Hello"},
      {"Re: Hello", "Hello"},
      {"re: Hello", "Hello"},
      {"RE: Hello", "RE: Hello"},
      {"Re: Re: Hello", "Hello"},
      {"Re: re: Hello", "Hello"},
      {"Fwd: Re: Hello", "Hello"},
      {"Re:Hello \t\n", "Hello"},
      {"Re: ", ""},
      {"Re:", ""},
      // A word ending in "re:" counts as a prefix.
      {"Score: 5", "5"},
      // "Re:" is looked for first, wherever it stands.
      {"re: a Re: b", "b"},
      {"Re: a re: b", "b"},
      {"  Hello  ", "  Hello  "},
      {"Re: " + rep('a', 99), rep('a', 99)},
      {"Re: " + rep('a', 100), rep('a', 100)},
      {"Re: " + rep('a', 101), rep('a', 100)},
      {rep('a', 150), rep('a', 150)},
  };
  CHECK_CASES(cases, strip_reply_prefix);
}

// With "Re: " or "re: " anywhere in the subject, the result is the text from the fifth character
// on, less one blank. So "Fwd: Re: hello" loses "Fwd:" and the blank after it.
TEST(ReplyReferenceFromSubject, Cases) {
  const text_case cases[] = {
      {"Re: hello", "hello"},
      {"re: hello world", "hello world"},
      {"Re:hello", ""},
      {"RE: hello", ""},
      {"Hello", ""},
      {"Fwd: Re: hello", "Re: hello"},
      {"Re:  two blanks", "two blanks"},
      {"Re:   three", " three"},
      {"Re:x re: y", "re: y"},
      {"Re: ", ""},
  };
  // Turns the output argument into a return value for check_cases(). The reference starts empty,
  // so a row expecting "" cannot show whether it was left alone; the next test does.
  CHECK_CASES(cases, [](const std::string& subject) {
    std::string reference;
    reply_reference_from_subject(reference, subject);
    return reference;
  });
}

TEST(ReplyReferenceFromSubject, LeavesTheReferenceWithoutPrefix) {
  std::string reference = "kept";
  reply_reference_from_subject(reference, "Hello");
  EXPECT_EQ(reference, "kept");
}
