#include "mime/header_text.h"

#include <gtest/gtest.h>

#include "mime/mime_library.h"
#include "mime/utf8_text.h"

// Encoded words whose text holds blanks are decoded when the result is
// valid in their charset; every other header text reads as before.
TEST(HeaderText, EncodedWordsWithBlanksDecodeWhenValid) {
  struct {
    const char* label;
    std::string raw;
    std::string decoded;
  } cases[] = {
      {"Q word with blanks", "=?ISO-8859-1?Q? L=E9o=20Tranchevent?=", " L\xC3\xA9o Tranchevent"},
      {"B word with blanks", "=?utf-8?B?Q2Fm w6k=?=", "Caf\xC3\xA9"},
      {"B word with blanks, unpadded", "=?utf-8?B?Q2Fm w6k?=", "Caf\xC3\xA9"},
      {"between plain words", "Re: =?utf-8?Q?caf=C3=A9 au?= lait", "Re: caf\xC3\xA9 au lait"},
      {"adjacent to a word without blanks", "=?utf-8?Q?a b?= =?utf-8?Q?c?=", "a bc"},
      {"in a comment", "u at x.org (=?iso-8859-1?Q?Ren=E9 D?=)", "u at x.org (Ren\xC3\xA9 D)"},
      {"a line end inside becomes a blank", "=?utf-8?Q?a=0A b?=", "a  b"},
      // Neighbours that read as before.
      {"invalid in its charset, as written", "=?utf-8?Q?caf=E9 au lait?=", "=?utf-8?Q?caf=E9 au lait?="},
      {"bad escape, as written", "x =?utf-8?Q?a=G1 b?= y", "x =?utf-8?Q?a=G1 b?= y"},
      {"blank in the charset, as written", "=?utf 8?Q?ab?=", "=?utf 8?Q?ab?="},
      {"never ended, as written", "=?utf-8?Q?a b", "=?utf-8?Q?a b"},
      {"a question mark in the text, as written", "=?utf-8?Q?a b? c?=", "=?utf-8?Q?a b? c?="},
      {"a broken word before a good one", "=?utf-8?Q?a b =?utf-8?Q?c?=", "=?utf-8?Q?a b c"},
      {"unknown charset, as written", "=?x-no-such?Q?a b?=", "=?x-no-such?Q?a b?="},
      {"next to plain text", "Ren=?iso-8859-1?Q?=E9?= and caf=?utf-8?Q?=C3=A9?=!",
       "Ren\xC3\xA9 and caf\xC3\xA9!"},
      {"parenthesis in a subject", "Re: (was: x) =?utf-8?Q?caf=C3=A9?=", "Re: (was: x) caf\xC3\xA9"},
      {"adjacent base64 words with padding", "=?UTF-8?B?R3I=?==?UTF-8?B?w7w=?=", "Gr\xC3\xBC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(decode_header_text(c.raw), c.decoded);
  }
}

// Where the library's own decoding of a name would differ from ours.
TEST(HeaderText, LibraryDecodesAlikeSaveForItsKnownFaults) {
  struct {
    const char* raw;
    bool alike;
  } cases[] = {
      {"Carla Ruiz <c@x.org>", true},
      {"=?iso-8859-1?Q?Ren=E9_Dupr=E9?= <r@x.fr>", true},
      {"=?ISO-8859-1?Q? L=E9o=20Tranchevent?= <l@x.org>", true},
      {"caf\xE9 <c@x.org>", true},
      {"=?UTF-8?B?R3I=?==?UTF-8?B?w7w=?= <a@x.org>", false},
      {"=?utf-8?Q?caf=E9 au lait?= <a@x.org>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(library_decodes_alike(c.raw), c.alike) << c.raw;
}

// Header text without encoded words reads as the library reads it: plain
// ASCII, which is not handed to the library, and 8-bit text, which is.
TEST(HeaderText, TextWithoutEncodedWordsReadsAsTheLibraryReadsIt) {
  const std::string cases[] = {
      "",  " ", "a  b", "  lead and trail  ", "\ttab\t x", "(comment) \"quoted  x\" \\back",
      "Re: [list] ?= q =", "a = ? b", "=", "?=", "a?=b=?", "x\x01y\x7Fz", "line\r\nend",
      "\x7F\x80", "caf\xE9", "caf\xC3\xA9 \xFF",
  };
  for (const std::string& raw : cases) {
    SCOPED_TRACE(raw);
    char* library = g_mime_utils_header_decode_text(mime_parser_options(), raw.c_str());
    EXPECT_EQ(decode_header_text(raw), blank_controls(valid_utf8(library)));
    g_free(library);
  }
}
