/*
 * Checks a quick header scanner against the mail library, which serves as the reference.
 * scan_header_block either returns the headers of a block or declines with nullopt, and
 * read_header_block must give the library's reading in both situations. The tests therefore come
 * in pairs: blocks the scan has to accept and read identically, and blocks it has to decline. The
 * last test covers content_part_text, which reduces a message to its content headers and body and
 * declines in the same way.
 */
#include "mime/header_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "mime/header_text.h"
#include "mime/mime_body.h"
#include "mime/mime_library.h"

namespace {

// Headers as one line: "Name=[value]" each, in order.
std::string dump(const std::vector<mime_header>& headers) {
  std::string out;
  // Names go in as the scan returned them, so a difference in letter case between two readings
  // shows up as a failed comparison. Nothing is put between headers: "Subject=[a]Date=[d]".
  for (const mime_header& header : headers) out += header.name + "=[" + header.value + "]";
  return out;
}

// Wanted names match without regard to case, yet the result keeps the spelling of the message:
// "FROM: x@y" is found through "From" and comes back as FROM.
constexpr std::string_view reader_headers[] = {"Date", "From", "Message-Id", "Subject"};

}  // namespace

// Blocks the scan reads give exactly what the library reads, all headers
// asked for and only some.
TEST(HeaderScan, ReadsPlainBlocksAsTheLibraryDoes) {
  struct {
    const char* label;
    std::string block;
    // Unfolding removes the line end but keeps the blanks that open a continuation, and blanks at
    // the end of the value go. So "a", "\t b" and "  c  " join to "a\t b  c", while a blank-only
    // continuation adds nothing to "a". Repeated headers stay separate and in order.
    std::string expected;  // with only reader_headers wanted
  } cases[] = {
      {"empty block", "", ""},
      {"blank line first", "\nSubject: body\n", ""},
      {"one header, no line end", "Subject: s", "Subject=[s]"},
      {"ended by a blank line, body after it", "Subject: s\n\nDate: body\n", "Subject=[s]"},
      {"folded with tabs and blanks, kept", "Subject: a\n\t b\n  c  \nDate: d\n\n",
       "Subject=[a\t b  c]Date=[d]"},
      {"a blank-only continuation", "Subject: a\n \nDate: d\n\n", "Subject=[a]Date=[d]"},
      {"no blank after the colon", "Subject:nospace\nDate:d\n", "Subject=[nospace]Date=[d]"},
      {"empty and blank values", "Subject:\nDate: \t \n", "Subject=[]Date=[]"},
      {"repeated header, both kept", "Subject: v1\nsubject: v2\n", "Subject=[v1]subject=[v2]"},
      {"unwanted folded header between", "Received: from a\n\tby b\nFROM: x@y\n\n", "FROM=[x@y]"},
      {"odd but printable names", "X(y): z\nA=b: c\nMessage-Id: <i@d>\n", "Message-Id=[<i@d>]"},
      {"8-bit value", "Subject: caf\xC3\xA9 \x80\n", "Subject=[caf\xC3\xA9 \x80]"},
      {"colon in the value", "Date: Mon, 1 Jan 2001 10:00:00 +0000\n",
       "Date=[Mon, 1 Jan 2001 10:00:00 +0000]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<std::vector<mime_header>> some = scan_header_block(c.block, reader_headers);
    // An empty list of wanted names asks for every header, not for none.
    std::optional<std::vector<mime_header>> all = scan_header_block(c.block, {});
    // Both optionals are dereferenced below, so a declined block has to end the test here. An
    // empty vector still passes, since an engaged optional counts as true whatever it holds.
    ASSERT_TRUE(some && all);
    EXPECT_EQ(dump(*some), c.expected);
    // The table's expectation is held against the library as well, so a wrong guess in the table
    // about the library's reading fails too.
    EXPECT_EQ(dump(*some), dump(library_header_block(c.block, reader_headers)));
    EXPECT_EQ(dump(*all), dump(library_header_block(c.block)));
    EXPECT_EQ(dump(read_header_block(c.block, reader_headers)), c.expected);
  }
}

// Blocks the library reads in its own way are left to it; read_header_block
// still gives its reading.
TEST(HeaderScan, LeavesOtherBlocksToTheLibrary) {
  struct {
    const char* label;
    std::string block;
  } cases[] = {
      {"blank before the colon", "Subject : spaced\nDate: d\n"},
      {"8-bit name", "Sub\x80ject: eight\nDate: d\n"},
      {"a line without a colon", "Subject: s\ngarbage\nDate: d\n"},
      {"a line with a blank in its name", "Subject: s\nbad line: x\nDate: d\n"},
      {"a separator line", "Subject: s\nFrom x@y Sat\nDate: d\n"},
      {"empty name", ":novalue\nSubject: s\n"},
      {"continuation first", " leading\nSubject: s\n"},
      {"carriage returns", "Subject: crlf\r\nDate: d\r\n\r\n"},
      {"NUL byte", std::string("Subject: a\0b\nDate: d\n", 22)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Declining is nullopt, not an empty list: an empty list would claim that the block has no
    // wanted headers, and the library would not be asked.
    EXPECT_FALSE(scan_header_block(c.block, reader_headers));
    EXPECT_EQ(dump(read_header_block(c.block, reader_headers)),
              dump(library_header_block(c.block, reader_headers)));
  }
}

// The page's headers read from a plain block are those the library reads
// from the whole message, addresses and encoded words left as written.
TEST(HeaderScan, ReadsPageHeadersAsTheLibraryReadsTheMessage) {
  struct {
    const char* label;
    std::string message;
  } cases[] = {
      {"address forms", "From: \"Ren\xE9 D.\" <r@x.org>\nTo: a@b, (c) c@d,\n\tgroup: x@y;\n\nbody\n"},
      {"encoded words", "Subject: =?utf-8?Q?caf=C3=A9?= =?utf-8?B?w6k=?=\nFrom: =?iso-8859-1?Q?Ren=E9?= <r@x>\n\n"},
      {"broken addresses", "From: <<a@b>\nTo: \"unclosed <x@y>\nIn-Reply-To: <1@x> (comment)\n\n"},
      {"every page header, mixed case", "DATE: Mon, 1 Jan 2001\nmessage-id: <i@d>\nTo:\n\n"},
      {"no body", "Subject: only headers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The scan gets the whole message, body included, and has to stop by itself at the first blank
    // line.
    std::optional<std::vector<mime_header>> scanned = scan_header_block(c.message, page_headers);
    // Asserted before the message is parsed: a failed ASSERT returns at once, and after the parse
    // that would skip the unref below.
    ASSERT_TRUE(scanned);
    GMimeMessage* message = parse_message(c.message);
    EXPECT_EQ(dump(*scanned), dump(headers_of(GMIME_OBJECT(message), page_headers)));
    // The parsed message is owned here and released once per case. The EXPECT above does not
    // return on failure, so this line is still reached.
    g_object_unref(message);
  }
}

TEST(HeaderScan, ContentPartKeepsContentHeadersAndBody) {
  struct {
    const char* label;
    std::string message;
    // A header stays when its name begins with "Content-" in any case, hyphen included, so
    // "Contented" and "Content" go. Continuation lines share the fate of their header. The blank
    // line that ends the headers is supplied when the message lacks it: an empty message becomes
    // "\n", and an unended last line gains "\n\n". nullopt means the scan declined the block.
    std::optional<std::string> part;
  } cases[] = {
      {"headers dropped, body kept whole", "Subject: s\nContent-Type: text/html\nTo: t\n\n<p>\n\nx\n",
       "Content-Type: text/html\n\n<p>\n\nx\n"},
      {"continuations go with their header",
       "Content-Type: multipart/mixed;\n boundary=b\nReceived: x\n\ty\ncontent-transfer-encoding: base64\n\n",
       "Content-Type: multipart/mixed;\n boundary=b\ncontent-transfer-encoding: base64\n\n"},
      {"a name that only begins like one", "Contented: no\nContent: no\nContent-Id: <c>\n\n",
       "Content-Id: <c>\n\n"},
      {"no body, last line unended", "Subject: s\nContent-Type: text/plain", "Content-Type: text/plain\n\n"},
      {"no headers", "\nbody\n", "\nbody\n"},
      {"empty message", "", "\n"},
      {"a block the library reads", "Subject : s\nContent-Type: text/plain\n\nbody\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(content_part_text(c.message), c.part);
  }
}
