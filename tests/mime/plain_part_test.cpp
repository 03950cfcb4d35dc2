/*
 * Gives plain_part_charset small header blocks and checks which of three answers comes back: a
 * charset name, an empty string for plain text that names no charset, or nullopt for headers
 * outside the accepted forms.
 */
#include "mime/plain_part.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Which headers make a part plain text as it stands, and its charset.
TEST(PlainPart, ReadsOnlyThePlainForms) {
  // An empty string and nullopt are different answers here and never compare equal. Header and
  // parameter names match in any letter case, while the charset keeps its spelling and loses its
  // quotes: Charset=UTF-8 gives "UTF-8", charset="utf-8" gives "utf-8".
  struct {
    const char* headers;
    std::optional<std::string> charset;
  } cases[] = {
      {"", ""},
      {"Content-Type: text/plain\n", ""},
      {"Content-Type: Text/Plain; Charset=UTF-8\n", "UTF-8"},
      {"Content-Type: text/plain; charset=\"utf-8\"; format=flowed; delsp=yes\n", "utf-8"},
      {"Content-Type: text/plain;\n\tcharset=us-ascii\n", "us-ascii"},
      {"content-transfer-encoding: 8Bit\ncontent-type: text/plain; charset=x-mac-roman\n", "x-mac-roman"},
      {"Content-Type: text/plain; format=flowed\n", ""},
      {"Content-Type: text/plainish\n", std::nullopt},
      {"Content-Type: text/plain ; charset=utf-8\n", std::nullopt},
      {"Content-Type: text/plain; charset = utf-8\n", std::nullopt},
      {"Content-Type: text/plain; charset=utf-8;\n", std::nullopt},
      {"Content-Type: text/plain; charset=\"utf 8\"\n", std::nullopt},
      {"Content-Type: text/plain; charset=\"utf-8\n", std::nullopt},
      {"Content-Type: text/plain; charset=\n", std::nullopt},
      {"Content-Type: text/plain; name=a.txt\n", std::nullopt},
      {"Content-Type: text/plain; charset=a; charset=b\n", std::nullopt},
      {"Content-Type: text/plain; charset*0=utf-8\n", std::nullopt},
      {"Content-Type: text/plain\nContent-Type: text/html\n", std::nullopt},
      {"Content-Type: text/html\n", std::nullopt},
      {"Content-Type: text\n", std::nullopt},
      {"Content-Transfer-Encoding: base64\n", std::nullopt},
      {"Content-Transfer-Encoding: binary\n", std::nullopt},
      {"Content-Disposition: inline\n", std::nullopt},
      {"Content-Type: text/plain\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers);
    // Each non-empty row ends its own last header line, so the newline added here forms the blank
    // line before the body; the empty row becomes a text that starts with that blank line.
    EXPECT_EQ(plain_part_charset(std::string(c.headers) + "\nbody\n"), c.charset);
  }
}
