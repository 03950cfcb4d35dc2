/*
 * Exercises the helpers that turn bytes of uncertain origin into UTF-8. There are two policies for
 * bad input: valid_utf8 and convert_to_utf8 return a text every time and mark bad bytes with
 * U+FFFD, while convert_exactly returns nullopt. cut_utf8 and blank_controls then shorten or clean
 * text that is already UTF-8, and both work on whole characters.
 */
#include "mime/utf8_text.h"

#include <gtest/gtest.h>

#include <optional>

TEST(Utf8Text, InvalidBytesBecomeReplacementCharacters) {
  struct {
    const char* label;
    std::string text;
    // One replacement is written per bad byte, not per broken sequence: the cut "\xE2\x82" gives
    // two and the three-byte surrogate gives three. NUL counts as bad although UTF-8 permits it.
    // Literals such as "a\xFF" "b" are split because b is a hex digit and would be read into the
    // escape.
    std::string valid;
  } cases[] = {
      {"valid", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"stray byte", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"cut sequence at the end", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"NUL", std::string("a\0b", 3), "a\xEF\xBF\xBD" "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(valid_utf8(c.text), c.valid);
    EXPECT_TRUE(is_valid_utf8(valid_utf8(c.text)));
  }
}

TEST(Utf8Text, CharsetsConvertToUtf8) {
  struct {
    const char* label;
    std::string bytes;
    const char* charset;
    // Undeclared and us-ascii text stays as it is when it is valid UTF-8 and is otherwise read as
    // windows-1252. A charset that is named but unknown gets no such guess: its 8-bit bytes are
    // replaced one by one, even where they form valid UTF-8. The utf-7 case shows that markup can
    // first appear in the output, so escaping has to follow conversion.
    std::string utf8;
  } cases[] = {
      {"latin-1", "caf\xE9", "ISO-8859-1", "caf\xC3\xA9"},
      {"windows-1252 quotes", "\x93hi\x94", "windows-1252", "\xE2\x80\x9Chi\xE2\x80\x9D"},
      {"koi8-r", "\xF0\xD2\xC9", "koi8-r", "\xD0\x9F\xD1\x80\xD0\xB8"},
      {"undefined in windows-1252", "a\x81" "b", "windows-1252", "a\xEF\xBF\xBD" "b"},
      {"invalid utf-8", "a\xFF", "UTF-8", "a\xEF\xBF\xBD"},
      {"undeclared valid utf-8", "caf\xC3\xA9", "", "caf\xC3\xA9"},
      {"undeclared 8-bit", "caf\xE9", "us-ascii", "caf\xC3\xA9"},
      {"undeclared 8-bit is windows-1252", "\x93hi\x94", "", "\xE2\x80\x9Chi\xE2\x80\x9D"},
      {"unknown charset, 8-bit", "caf\xE9", "x-no-such-charset", "caf\xEF\xBF\xBD"},
      {"unknown charset, utf-8", "caf\xC3\xA9", "x-no-such-charset", "caf\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"utf-7 spells markup in ascii", "+ADw-b+AD4-", "utf-7", "<b>"},
      {"iso-2022-jp", "\x1B$B$3$s\x1B(B", "iso-2022-jp", "\xE3\x81\x93\xE3\x82\x93"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(convert_to_utf8(c.bytes, c.charset), c.utf8);
  }
}

// Cuts on both sides of a two-byte and a four-byte character.
TEST(Utf8Text, CutsNeverSplitACharacter) {
  struct {
    std::string text;
    // Counted in bytes. A limit of 3 on "ab\xC3\xA9" falls inside the last character, so the cut
    // moves back to 2; the four-byte character after "a" needs a limit of 5.
    std::size_t max;
    std::string cut;
  } cases[] = {
      {"ab\xC3\xA9", 2, "ab"},
      {"ab\xC3\xA9", 3, "ab"},
      {"ab\xC3\xA9", 4, "ab\xC3\xA9"},
      {"ab\xC3\xA9", 5, "ab\xC3\xA9"},
      {"a\xF0\x9F\x98\x80z", 4, "a"},
      {"a\xF0\x9F\x98\x80z", 5, "a\xF0\x9F\x98\x80"},
      {"abc", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.max));
    EXPECT_EQ(cut_utf8(c.text, c.max), c.cut);
  }
}

TEST(Utf8Text, ControlsAndBidiOverridesBecomeBlanks) {
  // One blank per control, so "\r\n" leaves two. Only the escape byte of a terminal sequence goes;
  // its "[1m" remains as ordinary text.
  EXPECT_EQ(blank_controls("a\r\nb\tc\x1B[1m"), "a  b c [1m");
  EXPECT_EQ(blank_controls("x\xC2\x85y\x7F"), "x y ");  // NEL (C1), DEL
  // The three bytes of the override become a single blank.
  EXPECT_EQ(blank_controls("gnp.\xE2\x80\xAE" "exe"), "gnp. exe");     // U+202E
  EXPECT_EQ(blank_controls("\xE2\x81\xA6z\xE2\x80\xA8"), " z ");  // U+2066, U+2028
  // The euro sign contains the byte 82, which lies in the C1 number range, so testing single bytes
  // instead of characters would damage it.
  EXPECT_EQ(blank_controls("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xC3\xA9 \xE2\x82\xAC");
}

// Exact conversion: the text only when every byte is valid in the charset.
TEST(Utf8Text, ExactConversionRefusesInvalidBytes) {
  struct {
    const char* label;
    std::string bytes;
    const char* charset;
    // An empty text is a success and differs from nullopt. Here us-ascii is taken at its word and
    // refuses E9, where convert_to_utf8 would fall back to windows-1252. An unknown or empty
    // charset is refused even for plain ASCII.
    std::optional<std::string> utf8;
  } cases[] = {
      {"latin-1", "caf\xE9", "ISO-8859-1", "caf\xC3\xA9"},
      {"utf-8, any case", "caf\xC3\xA9", "Utf-8", "caf\xC3\xA9"},
      {"koi8-r", "\xF0\xD2\xC9", "koi8-r", "\xD0\x9F\xD1\x80\xD0\xB8"},
      {"empty text", "", "utf-8", ""},
      {"latin-1 byte in utf-8", "caf\xE9", "utf-8", std::nullopt},
      {"utf-8 cut short", "caf\xC3", "utf8", std::nullopt},
      {"undefined in windows-1252", "a\x81" "b", "windows-1252", std::nullopt},
      {"8-bit in us-ascii", "caf\xE9", "us-ascii", std::nullopt},
      {"NUL", std::string("a\0b", 3), "iso-8859-1", std::nullopt},
      {"NUL in utf-8", std::string("a\0b", 3), "utf-8", std::nullopt},
      {"unknown charset, ASCII text", "abc", "x-no-such-charset", std::nullopt},
      {"no charset", "abc", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(convert_exactly(c.bytes, c.charset), c.utf8);
  }
}
