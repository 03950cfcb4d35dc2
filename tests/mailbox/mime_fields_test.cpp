#include "mailbox/mime_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fields as one line: name|email|subject|date|msgid|inreplyto.
std::string fields_of(const std::string& block) {
  message_fields fields;
  fields.name = "(no name)";
  fields.email = "(no email)";
  header_findings found = extract_mime_fields(block, fields);
  return fields.name + "|" + fields.email + "|" + (found.subject_seen ? fields.subject : "-") + "|" +
         (found.date_seen ? fields.date : "-") + "|" + fields.msgid + "|" + fields.inreplyto;
}

}  // namespace

TEST(MimeFields, HeadersInAnyCaseFoldedAndEncoded) {
  struct {
    const char* label;
    std::string block;
    std::string fields;
  } cases[] = {
      {"letter case", "message-id: <a@b>\nSUBJECT: hi\nfrom: A <a@b.c>\nDATE: Mon, 1 Jun 2020\n\n",
       "A|a@b.c|hi|Mon, 1 Jun 2020|a@b|"},
      {"folded subject", "Subject: one\n two\n\tthree\n\n", "(no name)|(no email)|one two three|-||"},
      {"encoded subject and name",
       "From: =?iso-8859-1?Q?Ren=E9?= <r@x.fr>\nSubject: =?utf-8?B?Q2Fmw6k=?=\n\n",
       "Ren\xC3\xA9|r@x.fr|Caf\xC3\xA9|-||"},
      {"adjacent base64 words with padding", "Subject: =?UTF-8?B?R3I=?==?UTF-8?B?w7w=?= =?UTF-8?B?w59l?=\n\n",
       "(no name)|(no email)|Gr\xC3\xBC\xC3\x9F" "e|-||"},
      {"comment form with an encoded name",
       "From: rene at x.fr (=?iso-8859-1?Q?Ren=E9?=)\n\n", "Ren\xC3\xA9|rene|-|-||"},
      {"undeclared latin-1 subject", "Subject: caf\xE9\n\n", "(no name)|(no email)|caf\xC3\xA9|-||"},
      {"script stays text", "Subject: =?utf-8?Q?=3Cscript=3Ealert(1)=3C/script=3E?=\n\n",
       "(no name)|(no email)|<script>alert(1)</script>|-||"},
      {"line ends and bidi overrides", "Subject: =?utf-8?Q?a=0D=0A-->=E2=80=AEb?=\n\n",
       "(no name)|(no email)|a  --> b|-||"},
      {"references fallback", "References: <a@x>\n <b@x> <cut\n\n", "(no name)|(no email)|-|-||b@x"},
      {"in-reply-to first id wins", "In-Reply-To: <c@x> (Bob's message of 2 June)\nReferences: <a@x>\n\n",
       "(no name)|(no email)|-|-||c@x"},
      {"in-reply-to without id falls back", "In-Reply-To: prose\nReferences: <a@x> <b@x>\n\n",
       "(no name)|(no email)|-|-||b@x"},
      {"in-reply-to phrase", "In-Reply-To: Bob's message of 2 June 2020.\n\n",
       "(no name)|(no email)|-|-||2 June 2020"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(fields_of(c.block), c.fields);
  }
}

// The separator date, read from the "From " line as for plain mail, goes
// on the same UTF-8 page as the header fields.
TEST(MimeFields, SeparatorDateBecomesCleanUtf8) {
  message_fields fields;
  fields.fromdate = "Mon Jan  6 10:00:00 1997\x1B[31m\xE9 UTC";
  extract_mime_fields("Subject: x\n\n", fields);
  EXPECT_EQ(fields.fromdate, "Mon Jan  6 10:00:00 1997 [31m\xC3\xA9 UTC");
}

// Bounds in bytes, never inside a character: a subject of 98 ASCII bytes
// and a two-byte character fits 99 only without the character.
TEST(MimeFields, BoundsCutOnCharacterBoundaries) {
  std::string e_acute = "\xC3\xA9";
  struct {
    std::string subject;
    std::string kept;
  } cases[] = {
      {std::string(97, 'a') + e_acute + "z", std::string(97, 'a') + e_acute},
      {std::string(98, 'a') + e_acute, std::string(98, 'a')},
      {std::string(99, 'a') + e_acute, std::string(99, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject.size());
    message_fields fields;
    extract_mime_fields("Subject: " + c.subject + "\n\n", fields);
    EXPECT_EQ(fields.subject, c.kept);
  }
}

// Ids longer than the bound: the reply's reference is cut as the id is,
// so the two still match.
TEST(MimeFields, LongIdsAreCutAlikeInIdAndReference) {
  std::string id = std::string(90, 'x') + "@example.org";
  message_fields original, reply;
  extract_mime_fields("Message-ID: <" + id + ">\n\n", original);
  extract_mime_fields("In-Reply-To: <" + id + ">\n\n", reply);
  EXPECT_EQ(original.msgid.size(), max_msgid);
  EXPECT_EQ(reply.inreplyto, original.msgid);
}

// The sender's name as the MIME library's address parser reads it, or the
// comment's text; where neither gives one, the name is taken as before.
TEST(MimeFields, SenderNamesKeepTheirParentheses) {
  struct {
    const char* label;
    std::string block;
    std::string fields;
  } cases[] = {
      {"quoted name", "From: \"Lincoln, D. E. (Daniel)\" <dlincol1@example.com>\n\n",
       "Lincoln, D. E. (Daniel)|dlincol1@example.com|-|-||"},
      {"nested comment", "From: user at example.org (BXC (Bendix Carstensen))\n\n",
       "BXC (Bendix Carstensen)|user|-|-||"},
      {"a comment in a comment", "From: user at example.org ( (Ted Harding))\n\n", "Ted Harding|user|-|-||"},
      {"encoded word with blanks", "From: =?ISO-8859-1?Q? L=E9o=20Tranchevent?= <l@x.org>\n"
       "Subject: =?ISO-8859-1?Q? L=E9o=20Tranchevent?=\n\n",
       "L\xC3\xA9o Tranchevent|l@x.org|L\xC3\xA9o Tranchevent|-||"},
      {"comment after a quoted name", "From: \"Ann\" (work) <a@x.org>\n\n", "Ann|a@x.org|-|-||"},
      {"empty quoted name", "From: \"\" <a@x.org>\n\n", "|a@x.org|-|-||"},
      {"a name the library decodes otherwise", "From: =?UTF-8?B?R3I=?==?UTF-8?B?w7w=?= <a@x.org>\n\n",
       "Gr\xC3\xBC|a@x.org|-|-||"},
      {"parenthesis in a subject", "Subject: Kiln (was: oven) =?utf-8?Q?caf=C3=A9?=\n\n",
       "(no name)|(no email)|Kiln (was: oven) caf\xC3\xA9|-||"},
      {"broken encoded word", "Subject: =?utf-8?Q?caf=E9 au lait?=\n\n",
       "(no name)|(no email)|=?utf-8?Q?caf=E9 au lait?=|-||"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(fields_of(c.block), c.fields);
  }
}

// A parenthesised name is cut at the same bound as before, never inside a
// character: n letters and "(é)" make n + 4 bytes.
TEST(MimeFields, ParenthesisedNamesAreCutAtTheBound) {
  std::string e_acute = "\xC3\xA9";
  struct {
    std::size_t letters;
    std::string kept;
  } cases[] = {
      {74, std::string(74, 'a') + "(" + e_acute + ")"},
      {75, std::string(75, 'a') + "(" + e_acute + ")"},
      {76, std::string(76, 'a') + "(" + e_acute},
      {77, std::string(77, 'a') + "("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    message_fields fields;
    extract_mime_fields("From: \"" + std::string(c.letters, 'a') + "(" + e_acute + ")\" <a@x.org>\n\n", fields);
    EXPECT_EQ(fields.name, c.kept);
  }
}
