#include "input/compressed_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/compress.h"
#include "support/temp_dir.h"

namespace {

constexpr compression every_kind[] = {compression::gzip, compression::bzip2, compression::xz,
                                      compression::zstd};

const char* name_of(compression kind) {
  switch (kind) {
    case compression::gzip:
      return "gzip";
    case compression::bzip2:
      return "bzip2";
    case compression::xz:
      return "xz";
    case compression::zstd:
      return "zstd";
    case compression::none:
      break;
  }
  return "none";
}

// A text larger than the libraries' blocks, so that both sides of the
// loops turn more than once.
std::string big_text() {
  std::string text;
  for (int i = 0; text.size() < 1024 * 1024; ++i)
    text += "From line " + std::to_string(i * 7919 % 100003) + " of the text\n";
  return text;
}

struct outcome {
  bool ok = false;
  std::string text;
};

// Decompresses `data` as `kind` from a file, its first `taken` bytes
// handed over as already read.
outcome decompressed(const std::string& data, compression kind, std::size_t taken = 0) {
  scoped_temp_dir dir;
  write_file(dir.file("data"), data);
  int fd = ::open(dir.file("data").c_str(), O_RDONLY);
  std::string head = data.substr(0, taken);
  if (::lseek(fd, static_cast<off_t>(head.size()), SEEK_SET) < 0) return {};
  byte_reader reader(fd, head);
  outcome result;
  result.ok = decompress(kind, reader, [&result](std::string_view bytes) {
    result.text.append(bytes);
    return true;
  });
  ::close(fd);
  return result;
}

}  // namespace

TEST(CompressedInput, TellsTheFormatByItsFirstBytes) {
  for (compression kind : every_kind) {
    SCOPED_TRACE(name_of(kind));
    EXPECT_EQ(compression_of(compressed("x", kind).substr(0, magic_length)), kind);
  }
  for (std::string start : {std::string("From a"), std::string(), std::string("\x1F"),
                            std::string("BZ"), std::string("\xFD" "7zXZ", 5),
                            std::string("\x28\xB5\x2F"), std::string("\xEF\xBB\xBF" "From")})
    EXPECT_EQ(compression_of(start), compression::none) << start;
}

// Every format gives back the text whole, in one piece or several after
// one another (gzip members, bzip2 and xz streams, zstd frames), with the
// first bytes read already or not.
TEST(CompressedInput, GivesBackEveryPieceWhole) {
  std::string text = big_text();
  for (compression kind : every_kind) {
    SCOPED_TRACE(name_of(kind));
    std::string one = compressed(text, kind);
    std::string two = compressed("first piece\n", kind) + compressed("second piece\n", kind);
    struct {
      const char* label;
      std::string data;
      std::size_t taken;
      std::string expected;
    } cases[] = {
        {"one piece", one, 0, text},
        {"its first bytes read already", one, magic_length, text},
        {"two pieces", two, 0, "first piece\nsecond piece\n"},
        {"an empty text", compressed("", kind), 0, ""},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      outcome result = decompressed(c.data, kind, c.taken);
      EXPECT_TRUE(result.ok);
      EXPECT_TRUE(result.text == c.expected) << result.text.size() << " bytes";
    }
  }
}

// Data cut short anywhere, or damaged, is an error, and so is garbage
// after a whole piece.
TEST(CompressedInput, DamagedOrCutShortDataIsAnError) {
  std::string text = big_text();
  for (compression kind : every_kind) {
    SCOPED_TRACE(name_of(kind));
    std::string data = compressed(text, kind);
    std::string flipped = data;
    flipped[data.size() / 2] = static_cast<char>(flipped[data.size() / 2] ^ 0x55);
    struct {
      const char* label;
      std::string data;
    } cases[] = {
        {"its magic bytes only", data.substr(0, magic_length)},
        {"cut in the middle", data.substr(0, data.size() / 2)},
        {"cut by one byte", data.substr(0, data.size() - 1)},
        {"a byte changed", flipped},
        {"a second piece cut short", data + data.substr(0, data.size() / 3)},
        {"garbage after it", data + "From x\n"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      EXPECT_FALSE(decompressed(c.data, kind).ok);
    }
  }
}

TEST(CompressedInput, StopsWhenTheSinkRefuses) {
  std::string data = compressed(big_text(), compression::gzip);
  scoped_temp_dir dir;
  write_file(dir.file("data"), data);
  int fd = ::open(dir.file("data").c_str(), O_RDONLY);
  byte_reader reader(fd, "");
  int calls = 0;
  EXPECT_FALSE(decompress(compression::gzip, reader, [&calls](std::string_view) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
  ::close(fd);
}
