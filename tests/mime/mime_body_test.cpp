#include "mime/mime_body.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The body of `message` as one line: each text section as "text:..." and
// each HTML one as "html:..." (line ends as "/"), then each attachment as
// "file:type:saved name".
std::string body_of(const std::string& message) {
  // The 7 is the message number and returns in the saved names, as in "0007-1.bin".
  mime_body body = read_mime_body(message, 7, 1000);
  std::string out;
  for (const mime_section& section : body.sections) {
    std::string text = section.text;
    for (char& c : text)
      if (c == '\n') c = '/';
    out += (section.kind == section_kind::text ? "text:" : "html:") + text + " ";
  }
  // Attachments are listed after the sections, so this line does not show where an attachment
  // stood among the text parts.
  for (const mime_attachment& attachment : body.attachments)
    out += "file:" + attachment.type + ":" + attachment.saved_name + " ";
  return out;
}

std::string multipart_with(const std::string& part_headers) {
  // The given headers must come without a final line end, since the blank line that closes them is
  // added here; several can be passed with "\n" between them. The second body ends in the Latin-1
  // byte E9, which is not valid UTF-8 by itself, so a part read as text needs its charset to come
  // out right.
  return "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nfirst\n--b\n" +
         part_headers + "\n\ncaf\xE9\n--b--\n";
}

}  // namespace

// A Content-Type without a subtype, or one the library cannot read, is
// text/plain with the charset it names, for the whole message and for a
// part of a multipart.
TEST(MimeBody, BareAndUnreadableContentTypesAreText) {
  struct {
    const char* label;
    std::string message;
    // Two text parts share one section, hence a single "text:" in "text:first//caf\xC3\xA9/ ". The
    // line end before a boundary belongs to the boundary, so the slash after each text is a line
    // end the reader supplies, and the second slash after "first" is the blank line between the
    // parts. The index in a saved name counts attachments, not parts: an attachment in second
    // place is still "0007-1".
    std::string body;
  } cases[] = {
      {"bare type", "Content-Type: text\n\nhello\n", "text:hello/ "},
      {"bare type with a charset", "Content-Type: text; charset=iso-8859-1\n\ncaf\xE9\n",
       "text:caf\xC3\xA9/ "},
      {"bare type in capitals, charset quoted", "Content-Type: TEXT; Charset=\"koi8-r\"\n\n\xF0\xD2\xC9\n",
       "text:\xD0\x9F\xD1\x80\xD0\xB8/ "},
      {"no subtype after the slash", "Content-Type: text/; charset=iso-8859-1\n\ncaf\xE9\n",
       "text:caf\xC3\xA9/ "},
      {"no type before the slash", "Content-Type: /plain\n\nhello\n", "text:hello/ "},
      {"another bare type", "Content-Type: image\n\nhello\n", "text:hello/ "},
      {"parameters only", "Content-Type: ; charset=iso-8859-1\n\ncaf\xE9\n", "text:caf\xC3\xA9/ "},
      {"quoted type", "Content-Type: \"text/plain\"\n\nhello\n", "text:hello/ "},
      {"empty", "Content-Type:\n\nhello\n", "text:hello/ "},
      {"bare part in a multipart", multipart_with("Content-Type: text; charset=iso-8859-1"),
       "text:first//caf\xC3\xA9/ "},
      {"unreadable part in a multipart", multipart_with("Content-Type: te xt/plain; charset=iso-8859-1"),
       "text:first//caf\xC3\xA9/ "},
      // Neighbours that read as before.
      {"no Content-Type", "Subject: x\n\ncaf\xC3\xA9\n", "text:caf\xC3\xA9/ "},
      {"text/plain", "Content-Type: Text/Plain; charset=iso-8859-1\n\ncaf\xE9\n", "text:caf\xC3\xA9/ "},
      {"octet stream", "Content-Type: application/octet-stream\n\ndata\n",
       "file:application/octet-stream:0007-1.bin "},
      {"octet stream in capitals, with a comment", "Content-Type:  Application/Octet-Stream (raw)\n\ndata\n",
       "file:application/octet-stream:0007-1.bin "},
      {"octet stream part", multipart_with("Content-Type: application/octet-stream; name=a"),
       "text:first/ file:application/octet-stream:0007-1.bin "},
      {"bare part with a file name",
       multipart_with("Content-Type: text\nContent-Disposition: attachment; filename=a"),
       "text:first/ file:text/plain:0007-1.txt "},
      {"image part", multipart_with("Content-Type: image/png"), "text:first/ file:image/png:0007-1.png "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(body_of(c.message), c.body);
  }
}

// A header block the library cannot read as a message's is shown whole as
// text, header lines too, with no headers read: nothing of the message is
// lost. A block it reads, however oddly, is read as before.
TEST(MimeBody, UnreadableHeaderBlockIsShownWholeAsText) {
  struct {
    const char* label;
    std::string message;
    std::string body;
    std::size_t headers;
  } cases[] = {
      {"a first line that is no header", "no header here\nSubject: s\n\nbody\n",
       "text:no header here/Subject: s//body/ ", 0},
      {"a continuation before any header", " folded\nSubject: s\n\nbody\n",
       "text: folded/Subject: s//body/ ", 0},
      {"8-bit text, a last line unended", "caf\xE9 x\n\nbody", "text:caf\xC3\xA9 x//body/ ", 0},
      {"a marked separator line", "\xEF\xBB\xBF" "From a@b.c Mon Jun 15 08:05:09 1998\nSubject: s\n\nb\n",
       "text:\xEF\xBB\xBF" "From a@b.c Mon Jun 15 08:05:09 1998/Subject: s//b/ ", 0},
      // Neighbours the library reads: a line that is no header after one
      // is dropped, as plain mail drops a header line it does not know.
      {"a bad line after a header", "Subject: s\ngarbage\n\nbody\n", "text:body/ ", 1},
      {"no body", "Subject: s\n", "", 1},
      {"empty", "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(body_of(c.message), c.body);
    EXPECT_EQ(read_mime_body(c.message, 7, 1000).headers.size(), c.headers);
  }
}

// A message that names no Content- header is read as the library reads a
// text/plain part of no declared charset: the same sections, byte for
// byte, whatever its body holds.
TEST(MimeBody, MessageWithoutContentHeadersReadsAsDeclaredPlainText) {
  const std::string nul(1, '\0');
  const std::string bodies[] = {
      "",
      "one line unended",
      "caf\xC3\xA9 in UTF-8\n",
      "caf\xE9 in 8-bit Latin-1\n\xE2\x82 cut UTF-8\n",
      "CR LF ends\r\nand a stray\rone\r\n\r\n",
      "a NUL " + nul + " byte\n",
      "--boundary\nlooks like a part\n--boundary--\n",
      "=41=42 quoted-printable in look only=\nFrom a line\n>From another\n",
      "\n\nleading blank lines\n\n\n",
      std::string(5000, 'x') + "\n" + std::string(3, '\n'),
      "<html><body>markup as text</body></html>\n",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 40));
    std::string plain = "Subject: =?utf-8?q?caf=C3=A9?=\nFrom: a@b.c\n\n" + body;
    std::string declared = "Subject: =?utf-8?q?caf=C3=A9?=\nFrom: a@b.c\nContent-Type: text/plain\n\n" + body;
    EXPECT_EQ(body_of(plain), body_of(declared));
    EXPECT_EQ(read_mime_body(plain, 7, 1000).headers.size(), 2u);
  }
}

// A part whose headers plainly declare it text/plain in 7bit or 8bit is
// read as the library reads it: the same sections as when a header the
// library alone reads (Content-Description) sends it there. Headers that
// say more are the library's.
TEST(MimeBody, PlainlyDeclaredTextReadsAsTheLibraryReadsIt) {
  const std::string header_sets[] = {
      "Content-Type: text/plain; charset=us-ascii\n",
      "Content-Type: TEXT/PLAIN; CHARSET=ISO-8859-1\n",
      "Content-Type: text/plain; charset=\"iso-8859-1\"; format=flowed\n",
      "Content-Type: text/plain;\n\tcharset=windows-1252;\n delsp=yes; format=flowed\n",
      "Content-Type: text/plain; charset=koi8-r\nContent-Transfer-Encoding: 8bit\n",
      "Content-Transfer-Encoding: 7BIT\n",
      "Content-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 7bit\n",
      "Content-Type: text/plain; charset=no-such-charset\n",
      // Left to the library: the same sections all the same.
      "Content-Type: text/plain; charset=iso-8859-1; name=a.txt\n",
      "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n",
      "Content-Type: text/plain; charset=iso-8859-1; charset=utf-8\n",
      "Content-Type: text/plain; charset*=utf-8''x\n",
      "Content-Type: text/html; charset=iso-8859-1\n",
  };
  const std::string bodies[] = {
      "caf\xE9 and caf\xC3\xA9\r\nsecond line\n",
      "=E9 soft=\nbreak\n",
      "",
      "\xF0\xD2\xC9\n\n\n",
  };
  for (const std::string& headers : header_sets)
    for (const std::string& body : bodies) {
      SCOPED_TRACE(headers + body);
      std::string quick = "Subject: s\n" + headers + "\n" + body;
      std::string library = "Subject: s\n" + headers + "Content-Description: d\n\n" + body;
      EXPECT_EQ(body_of(quick), body_of(library));
    }
}

// A text section's lines end in LF: a carriage return goes only before a
// newline, wherever it stands.
TEST(MimeBody, CarriageReturnsGoOnlyBeforeNewlines) {
  struct {
    std::string body;
    std::string shown;
  } cases[] = {
      {"a\r\nb\r\n", "text:a/b/ "},
      {"\r\n\r\nx", "text://x/ "},
      {"lone\rreturn\r", "text:lone\rreturn\r/ "},
      {"\r\r\n", "text:\r/ "},
      {"end\r", "text:end\r/ "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(body_of("Subject: s\n\n" + c.body), c.shown);
    EXPECT_EQ(body_of("Subject: s\nContent-Transfer-Encoding: binary\n\n" + c.body), c.shown);
  }
}
