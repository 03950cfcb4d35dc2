#include "mailbox/line_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace {

// The pieces of an input, one after another: "+" before a piece that starts
// a line, "-" before a continuation piece, "|" after each piece.
std::string dump_pieces(int fd, std::size_t block) {
  line_source source(fd, block);
  line_piece piece;
  std::string dump;
  while (source.next(piece)) {
    dump += piece.starts_line ? "+" : "-";
    dump += piece.text;
    dump += "|";
  }
  return dump;
}

std::string pieces_of_file(const std::string& content, std::size_t block) {
  scoped_temp_dir dir;
  write_file(dir.file("mbox"), content);
  int fd = ::open(dir.file("mbox").c_str(), O_RDONLY);
  std::string dump = dump_pieces(fd, block);
  ::close(fd);
  return dump;
}

// The same dump made with fgets() and a 1000-byte buffer, the behaviour the
// line source copies. REQUIRES: no NUL in `content`.
std::string pieces_by_fgets(const std::string& content) {
  scoped_temp_dir dir;
  write_file(dir.file("mbox"), content);
  std::FILE* file = std::fopen(dir.file("mbox").c_str(), "r");
  char buffer[1000];
  std::string dump;
  bool starts = true;
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    std::string piece(buffer);
    dump += (starts ? "+" : "-") + piece + "|";
    starts = piece.back() == '\n';
  }
  std::fclose(file);
  return dump;
}

std::string rep(char c, std::size_t n) { return std::string(n, c); }

constexpr std::size_t block_sizes[] = {1000, 1024, 4096, default_read_block};

// One row of a piece table: an input and its pieces as pieces_of_file
// shows them.
struct piece_case {
  const char* label;
  std::string input;
  std::string expected;
};

// Reads every case with every block size and compares its pieces.
void expect_pieces(const std::vector<piece_case>& cases) {
  for (const piece_case& c : cases) {
    for (std::size_t block : block_sizes) {
      SCOPED_TRACE(::testing::Message() << c.label << ", block " << block);
      EXPECT_EQ(pieces_of_file(c.input, block), c.expected);
    }
  }
}

}  // namespace

TEST(LineSource, PiecesAsFgetsGivesThem) {
  expect_pieces({
      {"empty", "", ""},
      {"two lines", "a\nb\n", "+a\n|+b\n|"},
      {"no newline at the end", "a\nb", "+a\n|+b|"},
      {"empty lines", "\n\n", "+\n|+\n|"},
      {"998 and newline", rep('x', 998) + "\n", "+" + rep('x', 998) + "\n|"},
      {"999 and newline", rep('x', 999) + "\n", "+" + rep('x', 999) + "|-\n|"},
      {"1000 and newline", rep('x', 1000) + "\n", "+" + rep('x', 999) + "|-x\n|"},
      {"999 at the end", rep('x', 999), "+" + rep('x', 999) + "|"},
      {"2000 then a line", rep('x', 2000) + "\nb\n",
       "+" + rep('x', 999) + "|-" + rep('x', 999) + "|-xx\n|+b\n|"},
      {"carriage returns after a bare LF first line, bad UTF-8", "a\n\r\xff\r\n\xfe\xc3\n",
       "+a\n|+\r\xff\r\n|+\xfe\xc3\n|"},
  });
}

TEST(LineSource, CrLfFirstLineDropsTheCarriageReturnBeforeEveryNewline) {
  expect_pieces({
      {"CR LF throughout", "a\r\nb\r\n", "+a\n|+b\n|"},
      {"empty lines", "\r\n\r\n", "+\n|+\n|"},
      {"later bare LF lines", "a\r\nb\nc\r\n", "+a\n|+b\n|+c\n|"},
      {"only the CR before the newline goes", "a\r\nb\rc\r\r\n", "+a\n|+b\rc\r\n|"},
      {"CR at the end of the input stays", "a\r\nb\r", "+a\n|+b\r|"},
      {"no newline at the end", "a\r\nb", "+a\n|+b|"},
      // The pieces are counted without the carriage return.
      {"997 and CR LF", "a\r\n" + rep('x', 997) + "\r\n", "+a\n|+" + rep('x', 997) + "\n|"},
      {"998 and CR LF", "a\r\n" + rep('x', 998) + "\r\n", "+a\n|+" + rep('x', 998) + "\n|"},
      {"999 and CR LF", "a\r\n" + rep('x', 999) + "\r\n", "+a\n|+" + rep('x', 999) + "|-\n|"},
      {"1000 and CR LF", "a\r\n" + rep('x', 1000) + "\r\n", "+a\n|+" + rep('x', 999) + "|-x\n|"},
      {"998 then CR CR LF", "a\r\n" + rep('x', 998) + "\r\r\n",
       "+a\n|+" + rep('x', 998) + "\r|-\n|"},
      // The line ends are known only at the first newline, however late.
      {"long first line", rep('x', 1500) + "\r\nb\r\n",
       "+" + rep('x', 999) + "|-" + rep('x', 501) + "\n|+b\n|"},
      {"first line of 998", rep('x', 998) + "\r\nb\r\n", "+" + rep('x', 998) + "\n|+b\n|"},
      {"first line of 999", rep('x', 999) + "\r\nb\r\n", "+" + rep('x', 999) + "|-\n|+b\n|"},
      {"first line of 999 with bare LF", rep('x', 999) + "\nb\r\n",
       "+" + rep('x', 999) + "|-\n|+b\r\n|"},
      {"first line of 998 and CR with bare LF", rep('x', 998) + "\r" + "\n" + "b\r\n",
       "+" + rep('x', 998) + "\n|+b\n|"},
  });
}

TEST(LineSource, EverySeparatorLineDecidesTheLineEndsOfItsMessage) {
  expect_pieces({
      {"LF message, then CR LF", "From a\nx\r\nFrom b\r\ny\r\n", "+From a\n|+x\r\n|+From b\n|+y\n|"},
      {"CR LF message, then LF", "From a\r\nx\r\nFrom b\ny\r\n", "+From a\n|+x\n|+From b\n|+y\r\n|"},
      {"the first line decides before the first separator", "pre\r\nq\r\nFrom a\nz\r\n",
       "+pre\n|+q\n|+From a\n|+z\r\n|"},
      {"a later piece of a long line decides nothing", "From a\n" + rep('x', 999) + "From b\r\nz\r\n",
       "+From a\n|+" + rep('x', 999) + "|-From b\r\n|+z\r\n|"},
      {"a long separator line decides at its end", std::string("From a\nFrom ") + rep('x', 995) + "\r\nz\r\n",
       "+From a\n|+From " + rep('x', 994) + "|-x\n|+z\n|"},
  });
}

TEST(LineSource, LineEndsAreDecidedByTheFirstLine) {
  struct {
    const char* label;
    std::string input;
    line_ends expected;
  } cases[] = {
      {"empty", "", line_ends::undecided},           {"no newline", "a\r", line_ends::undecided},
      {"bare LF", "a\nb\r\n", line_ends::lf},        {"CR LF", "a\r\nb\n", line_ends::crlf},
      {"empty CR LF line", "\r\n", line_ends::crlf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    scoped_temp_dir dir;
    write_file(dir.file("mbox"), c.input);
    int fd = ::open(dir.file("mbox").c_str(), O_RDONLY);
    line_source source(fd, 1000);
    line_piece piece;
    while (source.next(piece)) {
    }
    ::close(fd);
    EXPECT_EQ(source.ends(), c.expected);
  }
}

TEST(LineSource, NulIsReadAsQuestionMark) {
  std::string input = std::string("a\0b\n\0\nFrom\0x\n", 13);
  EXPECT_EQ(pieces_of_file(input, 1000), "+a?b\n|+?\n|+From?x\n|");
  // A NUL never cuts a long line: it counts as one byte of its piece.
  std::string long_line = std::string(998, 'x') + std::string(3, '\0') + "\n";
  EXPECT_EQ(pieces_of_file(long_line, 1000), "+" + rep('x', 998) + "?|-??\n|");
}

namespace {

// Random lines of every byte but the newline, mostly short, some around
// and far beyond the piece bound; a few without a newline.
std::string random_lines(std::mt19937& random) {
  std::string input;
  int lines = static_cast<int>(random() % 60);
  for (int i = 0; i < lines; ++i) {
    std::size_t length = random() % 4 == 0 ? 990 + random() % 20 : random() % 80;
    if (random() % 15 == 0) length = random() % 3500;
    for (std::size_t k = 0; k < length; ++k) {
      char c = static_cast<char>(1 + random() % 255);
      input += c == '\n' ? 'n' : c;
    }
    if (random() % 8 == 0) input += '\r';
    if (random() % 20 != 0) input += '\n';
  }
  return input;
}

std::string without_cr_before_newline(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

}  // namespace

// A CR LF input gives the pieces that fgets gives for the same text with
// each CR LF turned into LF.
TEST(LineSource, CrLfInputMatchesFgetsOnTheTextWithoutCarriageReturns) {
  std::mt19937 random(20250117);
  for (int round = 0; round < 40; ++round) {
    std::string input = std::string(random() % 1200, 'f') + "\r\n" + random_lines(random);
    std::string expected = pieces_by_fgets(without_cr_before_newline(input));
    for (std::size_t block : block_sizes) {
      SCOPED_TRACE(::testing::Message() << "round " << round << ", block " << block);
      EXPECT_EQ(pieces_of_file(input, block), expected);
    }
  }
}

TEST(LineSource, MatchesFgetsOnRandomInput) {
  std::mt19937 random(20240601);
  for (int round = 0; round < 40; ++round) {
    std::string lines = random_lines(random);
    for (char& c : lines)
      if (c == '\n' && random() % 50 == 0) c = 'z';
    // A bare LF first line: every byte passes through, carriage returns too.
    std::string input = std::string(random() % 1200, 'f') + "\n" + lines;
    std::string expected = pieces_by_fgets(input);
    for (std::size_t block : block_sizes) {
      SCOPED_TRACE(::testing::Message() << "round " << round << ", block " << block);
      EXPECT_EQ(pieces_of_file(input, block), expected);
    }
  }
}

TEST(LineSource, ReadsAPipeFedInSmallWrites) {
  std::string input;
  for (int i = 0; i < 300; ++i)
    input += "line " + std::to_string(i) + rep('p', i * 7 % 1300) + "\n";
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread writer([&] {
    for (std::size_t at = 0; at < input.size(); at += 7) {
      std::size_t size = std::min<std::size_t>(7, input.size() - at);
      if (::write(ends[1], input.data() + at, size) != static_cast<ssize_t>(size)) break;
    }
    ::close(ends[1]);
  });
  std::string dump = dump_pieces(ends[0], 1000);
  writer.join();
  ::close(ends[0]);
  EXPECT_EQ(dump, pieces_by_fgets(input));
}

namespace {

constexpr const char* mark = "\xEF\xBB\xBF";

// The pieces of the bytes of `content` from `start` on, read with a
// byte-order mark passed over, as dump_pieces shows them, behind "@" and
// the offset of the first piece.
std::string pieces_after_mark(const std::string& content, std::uint64_t start) {
  scoped_temp_dir dir;
  write_file(dir.file("mbox"), content);
  int fd = ::open(dir.file("mbox").c_str(), O_RDONLY);
  line_source source(fd, start, content.size() - start, 1000);
  source.skip_byte_order_mark();
  line_piece piece;
  std::string dump;
  while (source.next(piece)) {
    if (dump.empty()) dump = "@" + std::to_string(piece.offset);
    dump += (piece.starts_line ? "+" : "-") + std::string(piece.text) + "|";
  }
  ::close(fd);
  return dump;
}

}  // namespace

TEST(LineSource, PassesOverAByteOrderMarkAtTheStartOnly) {
  std::string bom = mark;
  struct {
    const char* label;
    std::string input;
    std::uint64_t start;
    std::string expected;
  } cases[] = {
      {"a mark, then a separator line", bom + "From a\nb\n", 0, "@3+From a\n|+b\n|"},
      {"the mark alone", bom, 0, ""},
      {"a mark cut short is text", "\xEF\xBBx\n", 0, "@0+\xEF\xBBx\n|"},
      {"a second mark is text", bom + bom + "a\n", 0, "@3+" + bom + "a\n|"},
      {"a mark on a later line is text", "a\n" + bom + "b\n", 0, "@0+a\n|+" + bom + "b\n|"},
      {"a range that begins later keeps its mark", "a\n" + bom + "b\n", 2, "@2+" + bom + "b\n|"},
      {"a mark before a CR LF line", bom + "a\r\nb\r\n", 0, "@3+a\n|+b\n|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(pieces_after_mark(c.input, c.start), c.expected);
  }
  // A pipe that gives the mark a byte at a time.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::string input = bom + "From a\n";
  std::thread writer([&] {
    for (char byte : input)
      if (::write(ends[1], &byte, 1) != 1) break;
    ::close(ends[1]);
  });
  line_source source(ends[0], 1000);
  source.skip_byte_order_mark();
  line_piece piece;
  ASSERT_TRUE(source.next(piece));
  EXPECT_EQ(piece.text, "From a\n");
  EXPECT_FALSE(source.next(piece));
  writer.join();
  ::close(ends[0]);
}

namespace {

// The input as append_input_bytes gives it back, piece after piece, and the
// pieces' texts joined, "|" between the two.
std::string input_bytes_of_file(const std::string& content, std::size_t block) {
  scoped_temp_dir dir;
  write_file(dir.file("mbox"), content);
  int fd = ::open(dir.file("mbox").c_str(), O_RDONLY);
  line_source source(fd, block);
  line_piece piece;
  std::string bytes, texts;
  while (source.next(piece)) {
    source.append_input_bytes(piece, bytes);
    texts += piece.text;
  }
  ::close(fd);
  return bytes + "|" + texts;
}

}  // namespace

// Every byte the pieces stand for comes back as the input held it: the
// carriage returns the pieces drop, and NUL bytes the pieces show as "?",
// also where they fall on a block's or a piece's edge.
TEST(LineSource, GivesBackTheBytesOfTheInput) {
  std::string nul(1, '\0');
  struct {
    const char* label;
    std::string input;
    std::string texts;  // the pieces' texts joined
  } cases[] = {
      {"LF", "From a\nb\n", "From a\nb\n"},
      {"CR LF", "From a\r\nb\r\n\r\nc", "From a\nb\n\nc"},
      {"CR LF message after LF one", "From a\nb\r\nFrom c\r\nd\r\n", "From a\nb\r\nFrom c\nd\n"},
      {"NUL bytes", "From a\n" + nul + "b" + nul + "\r\n" + nul, "From a\n?b?\r\n?"},
      {"NUL in a CR LF line", "From a\r\nx" + nul + "\r\n", "From a\nx?\n"},
      {"CR LF line of 999", "From a\r\n" + rep('x', 999) + "\r\n", "From a\n" + rep('x', 999) + "\n"},
      {"CR LF line of 1000", "From a\r\n" + rep('x', 1000) + "\r\n", "From a\n" + rep('x', 1000) + "\n"},
      {"NUL at each side of a block edge",
       "From a\n" + rep('x', 1015) + nul + nul + rep('y', 30) + "\n",
       "From a\n" + rep('x', 1015) + "??" + rep('y', 30) + "\n"},
      {"NUL on a piece edge", "From a\n" + rep('x', 998) + nul + nul + "\n",
       "From a\n" + rep('x', 998) + "??\n"},
  };
  for (const auto& c : cases) {
    for (std::size_t block : block_sizes) {
      SCOPED_TRACE(::testing::Message() << c.label << ", block " << block);
      EXPECT_EQ(input_bytes_of_file(c.input, block), c.input + "|" + c.texts);
    }
  }
}

TEST(LineSource, GivesBackTheBytesOfRandomInput) {
  std::mt19937 random(20260302);
  for (int round = 0; round < 40; ++round) {
    std::string input = (round % 2 == 0 ? "From x\r\n" : "From x\n") + random_lines(random);
    for (char& c : input)
      if (random() % 200 == 0) c = '\0';
    for (std::size_t block : block_sizes) {
      SCOPED_TRACE(::testing::Message() << "round " << round << ", block " << block);
      std::string both = input_bytes_of_file(input, block);
      EXPECT_EQ(both.substr(0, input.size()), input);
    }
  }
}

namespace {

// The pieces of an input as "offset flags text" records. With `skipping`,
// lines are passed over wherever skip_lines() allows after a piece, and
// only the last piece it reports stands for them, marked "S".
std::vector<std::string> piece_records(const std::string& content, std::size_t block,
                                       bool skipping) {
  scoped_temp_dir dir;
  write_file(dir.file("mbox"), content);
  int fd = ::open(dir.file("mbox").c_str(), O_RDONLY);
  line_source source(fd, block);
  std::vector<std::string> records;
  auto record = [&records](const line_piece& piece, const char* mark) {
    records.push_back(std::string(mark) + std::to_string(piece.offset) + " " +
                      (piece.starts_line ? "+" : "-") + (piece.dropped_cr ? "r " : " ") +
                      std::string(piece.text));
  };
  line_piece piece;
  while (source.next(piece)) {
    record(piece, "");
    if (skipping && source.skip_lines(piece)) record(piece, "S");
  }
  ::close(fd);
  return records;
}

}  // namespace

// Lines passed over end with the piece next() would have given last, and
// reading goes on after them as it would have: lines that begin with
// "From " are never passed over, so the line ends they decide stay the same.
TEST(LineSource, SkippedLinesEndWithThePieceNextGives) {
  std::mt19937 random(20261218);
  int skipped = 0;
  for (int round = 0; round < 60; ++round) {
    std::string input = round % 2 == 0 ? "From x\r\n" : "From x\n";
    for (int part = 0; part < 4; ++part) {
      input += random_lines(random);
      input += random() % 2 == 0 ? "\nFrom y\r\n" : "\nFrom y\n";
    }
    for (char& c : input)
      if (random() % 300 == 0) c = '\0';
    for (std::size_t block : block_sizes) {
      SCOPED_TRACE(::testing::Message() << "round " << round << ", block " << block);
      std::vector<std::string> all = piece_records(input, block, false);
      std::vector<std::string> with_skips = piece_records(input, block, true);
      std::size_t at = 0;
      for (const std::string& seen : with_skips) {
        bool skip = seen.front() == 'S';
        std::string piece = skip ? seen.substr(1) : seen;
        // Pieces passed over lie between; none begins a line with "From ".
        while (at < all.size() && all[at] != piece) {
          EXPECT_TRUE(skip) << all[at];
          EXPECT_EQ(all[at].find(" + From "), std::string::npos) << all[at];
          EXPECT_EQ(all[at].find(" +r From "), std::string::npos) << all[at];
          ++at;
        }
        ASSERT_LT(at, all.size()) << "not a piece next() gives: " << piece;
        ++at;
        skipped += skip ? 1 : 0;
      }
      EXPECT_EQ(at, all.size());
    }
  }
  EXPECT_GT(skipped, 100);
}
