/*
 * Feeds single encoded words, already split into charset, encoding letter and text, to
 * decode_word_strictly and compares the outcome with the expected UTF-8. A nullopt row means the
 * whole word is refused, so one bad escape, letter or byte leaves no partly decoded text.
 */
#include "mime/encoded_word.h"

#include <gtest/gtest.h>

#include <optional>

TEST(EncodedWord, StrictDecodingToleratesBlanksOnly) {
  // A blank stays in Q text but is dropped from B text before the letters are grouped: "Q2Fm w6k="
  // gives "Caf" from the first four letters and C3 A9 from the rest. In "Q2Fm w" the lone last
  // letter carries six bits, too few for a byte.
  struct {
    const char* label;
    const char* charset;
    char encoding;
    std::string text;
    std::optional<std::string> utf8;
  } cases[] = {
      {"Q with blanks", "ISO-8859-1", 'Q', " L=E9o=20Tranchevent", " L\xC3\xA9o Tranchevent"},
      {"q in lower case, underscore, tab", "utf-8", 'q', "a_b\tc=C3=a9", "a b\tc\xC3\xA9"},
      {"B with blanks", "utf-8", 'B', "Q2Fm w6k=", "Caf\xC3\xA9"},
      {"b in lower case without padding", "utf-8", 'b', "Q2Fm w6k", "Caf\xC3\xA9"},
      {"language suffix", "iso-8859-1*fr", 'Q', "L=E9o x", "L\xC3\xA9o x"},
      // Suffixes on charsets the MIME library does not know with them.
      {"language suffix on utf-8", "utf-8*en", 'Q', "caf=C3=A9 au lait", "caf\xC3\xA9 au lait"},
      {"language suffix on windows-1252", "windows-1252*de", 'B', "R3L832Ug gDU=",
       "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC" "5"},
      {"Q bytes invalid in the charset", "utf-8", 'Q', "caf=E9 au lait", std::nullopt},
      {"B bytes invalid in the charset", "utf-8", 'B', "Y2Fm6Q ==", std::nullopt},
      {"= without two hex digits", "utf-8", 'Q', "a=G1 b", std::nullopt},
      {"= at the end", "utf-8", 'Q', "a b=", std::nullopt},
      {"character outside base64", "utf-8", 'B', "Q2F*m w6k=", std::nullopt},
      {"letters after padding", "utf-8", 'B', "Q2E= Q2E=", std::nullopt},
      {"one letter past whole groups", "iso-8859-1", 'B', "Q2Fm w", std::nullopt},
      {"unknown encoding", "utf-8", 'X', "a b", std::nullopt},
      {"unknown charset", "x-no-such-charset", 'Q', "a b", std::nullopt},
      {"NUL", "utf-8", 'Q', "a=00 b", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(decode_word_strictly(c.charset, c.encoding, c.text), c.utf8);
  }
}
