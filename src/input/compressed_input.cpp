#include "input/compressed_input.h"

#include <bzlib.h>
#include <lzma.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The bytes read and written per call of a library.
constexpr std::size_t block_size = std::size_t{1} << 18;

struct buffers {
  std::unique_ptr<char[]> in = std::make_unique_for_overwrite<char[]>(block_size);
  std::unique_ptr<char[]> out = std::make_unique_for_overwrite<char[]>(block_size);
};

// gzip: after the end of a member, another may follow; input that ends
// inside one is cut short.
bool inflate_gzip(byte_reader& source, const byte_sink& sink) {
  constexpr int gzip_window = 15 + 16;  // the largest window, gzip framing only
  z_stream stream{};
  if (inflateInit2(&stream, gzip_window) != Z_OK) return false;
  buffers buffer;
  bool at_end = false;
  int status = Z_OK;
  bool ok = true;
  for (;;) {
    if (stream.avail_in == 0 && !at_end) {
      ssize_t got = source.read(buffer.in.get(), block_size);
      if (got < 0) {
        ok = false;
        break;
      }
      at_end = got == 0;
      stream.next_in = reinterpret_cast<Bytef*>(buffer.in.get());
      stream.avail_in = static_cast<uInt>(got);
    }
    if (status == Z_STREAM_END) {
      if (stream.avail_in == 0) {
        if (at_end) break;
        continue;
      }
      inflateReset(&stream);  // the next member
    }
    stream.next_out = reinterpret_cast<Bytef*>(buffer.out.get());
    stream.avail_out = static_cast<uInt>(block_size);
    status = inflate(&stream, Z_NO_FLUSH);
    std::size_t made = block_size - stream.avail_out;
    // More input needed and none comes: the member was cut short.
    bool stuck = at_end && (status == Z_BUF_ERROR || (status == Z_OK && made == 0));
    if ((status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) || stuck ||
        (made > 0 && !sink({buffer.out.get(), made}))) {
      ok = false;
      break;
    }
  }
  inflateEnd(&stream);
  return ok;
}

// bzip2: a file may hold several streams, one after another.
bool unpack_bzip2(byte_reader& source, const byte_sink& sink) {
  bz_stream stream{};
  if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return false;
  buffers buffer;
  bool at_end = false;
  int status = BZ_OK;
  bool ok = true;
  for (;;) {
    if (stream.avail_in == 0 && !at_end) {
      ssize_t got = source.read(buffer.in.get(), block_size);
      if (got < 0) {
        ok = false;
        break;
      }
      at_end = got == 0;
      stream.next_in = buffer.in.get();
      stream.avail_in = static_cast<unsigned>(got);
    }
    if (status == BZ_STREAM_END) {
      if (stream.avail_in == 0) {
        if (at_end) break;
        continue;
      }
      // The next stream: the library reads one per start.
      char* next_in = stream.next_in;
      unsigned avail_in = stream.avail_in;
      BZ2_bzDecompressEnd(&stream);
      stream = bz_stream{};
      if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return false;
      stream.next_in = next_in;
      stream.avail_in = avail_in;
    }
    stream.next_out = buffer.out.get();
    stream.avail_out = static_cast<unsigned>(block_size);
    status = BZ2_bzDecompress(&stream);
    std::size_t made = block_size - stream.avail_out;
    bool stuck = status == BZ_OK && made == 0 && stream.avail_in == 0 && at_end;
    if ((status != BZ_OK && status != BZ_STREAM_END) || stuck ||
        (made > 0 && !sink({buffer.out.get(), made}))) {
      ok = false;
      break;
    }
  }
  BZ2_bzDecompressEnd(&stream);
  return ok;
}

// xz: the library reads streams one after another itself, and says at the
// end whether the last one was whole.
bool unpack_xz(byte_reader& source, const byte_sink& sink) {
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_stream_decoder(&stream, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) return false;
  buffers buffer;
  lzma_action action = LZMA_RUN;
  bool ok = true;
  for (;;) {
    if (stream.avail_in == 0 && action == LZMA_RUN) {
      ssize_t got = source.read(buffer.in.get(), block_size);
      if (got < 0) {
        ok = false;
        break;
      }
      if (got == 0) action = LZMA_FINISH;
      stream.next_in = reinterpret_cast<const std::uint8_t*>(buffer.in.get());
      stream.avail_in = static_cast<std::size_t>(got);
    }
    stream.next_out = reinterpret_cast<std::uint8_t*>(buffer.out.get());
    stream.avail_out = block_size;
    lzma_ret status = lzma_code(&stream, action);
    std::size_t made = block_size - stream.avail_out;
    if (made > 0 && !sink({buffer.out.get(), made})) {
      ok = false;
      break;
    }
    if (status == LZMA_STREAM_END) break;
    if (status != LZMA_OK) {
      ok = false;
      break;
    }
  }
  lzma_end(&stream);
  return ok;
}

// zstd: the library reads frames one after another; input that ends
// inside a frame is cut short.
bool unpack_zstd(byte_reader& source, const byte_sink& sink) {
  ZSTD_DStream* stream = ZSTD_createDStream();
  if (stream == nullptr) return false;
  buffers buffer;
  std::size_t hint = 0;  // 0 once a frame ended and all of it came out
  bool ok = true;
  for (;;) {
    ssize_t got = source.read(buffer.in.get(), block_size);
    if (got <= 0) {
      ok = got == 0 && hint == 0;
      break;
    }
    ZSTD_inBuffer in{buffer.in.get(), static_cast<std::size_t>(got), 0};
    // Until all input is taken and the output no longer fills the buffer,
    // which leaves nothing held back.
    ZSTD_outBuffer out{buffer.out.get(), block_size, block_size};
    while (ok && (in.pos < in.size || out.pos == out.size)) {
      out.pos = 0;
      hint = ZSTD_decompressStream(stream, &out, &in);
      ok = !ZSTD_isError(hint) && (out.pos == 0 || sink({buffer.out.get(), out.pos}));
    }
    if (!ok) break;
  }
  ZSTD_freeDStream(stream);
  return ok;
}

}  // namespace

compression compression_of(std::string_view start) {
  if (start.starts_with("\x1F\x8B")) return compression::gzip;
  if (start.starts_with("BZh")) return compression::bzip2;
  if (start.starts_with(std::string_view("\xFD" "7zXZ\0", 6))) return compression::xz;
  if (start.starts_with("\x28\xB5\x2F\xFD")) return compression::zstd;
  return compression::none;
}

ssize_t byte_reader::read(char* out, std::size_t size) {
  if (head_used_ < head_.size()) {
    std::size_t take = std::min(size, head_.size() - head_used_);
    std::memcpy(out, head_.data() + head_used_, take);
    head_used_ += take;
    return static_cast<ssize_t>(take);
  }
  ssize_t got;
  do {
    got = ::read(fd_, out, size);
  } while (got < 0 && errno == EINTR);
  return got;
}

bool decompress(compression kind, byte_reader& source, const byte_sink& sink) {
  switch (kind) {
    case compression::gzip:
      return inflate_gzip(source, sink);
    case compression::bzip2:
      return unpack_bzip2(source, sink);
    case compression::xz:
      return unpack_xz(source, sink);
    case compression::zstd:
      return unpack_zstd(source, sink);
    case compression::none:
      break;
  }
  return false;
}

bool copy_bytes(byte_reader& source, const byte_sink& sink) {
  std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(block_size);
  for (;;) {
    ssize_t got = source.read(buffer.get(), block_size);
    if (got <= 0) return got == 0;
    if (!sink({buffer.get(), static_cast<std::size_t>(got)})) return false;
  }
}
