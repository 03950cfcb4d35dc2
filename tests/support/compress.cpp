/*
 * Turns a text held in memory into one complete compressed unit of the chosen format. The public
 * function at the end picks one of four helpers, which share no state. Each helper sizes a buffer
 * for the worst case, compresses in a single pass and then cuts the buffer to the length the
 * library reports. A library error becomes a runtime_error.
 */
#include "support/compress.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <stdexcept>

namespace {

std::string gzip(const std::string& text) {
  z_stream stream{};
  // Window bits of 15 give the largest window, and adding 16 makes zlib write a gzip header and
  // trailer in place of its own.
  if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&stream, text.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // With Z_FINISH, one call gives Z_STREAM_END only when all the output fitted, which is why the
  // buffer is sized by deflateBound first.
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string bzip2(const std::string& text) {
  // Room for text that does not shrink: 1000 bytes of input get 1000 + 10 + 600 = 1610.
  std::string out(text.size() + text.size() / 100 + 600, '\0');
  // Holds the capacity going in and the compressed size coming out.
  auto length = static_cast<unsigned>(out.size());
  if (BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char*>(text.data()),
                               static_cast<unsigned>(text.size()), 9, 0, 0) != BZ_OK)
    throw std::runtime_error("BZ2_bzBuffToBuffCompress");
  out.resize(length);
  return out;
}

std::string xz(const std::string& text) {
  std::string out(lzma_stream_buffer_bound(text.size()), '\0');
  std::size_t length = 0;
  if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr,
                              reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                              reinterpret_cast<std::uint8_t*>(out.data()), &length,
                              out.size()) != LZMA_OK)
    throw std::runtime_error("lzma_easy_buffer_encode");
  out.resize(length);
  return out;
}

// With a checksum, as the zstd program writes frames.
std::string zstd(const std::string& text) {
  std::string out(ZSTD_compressBound(text.size()), '\0');
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  std::size_t length = ZSTD_compress2(context, out.data(), out.size(), text.data(), text.size());
  ZSTD_freeCCtx(context);
  // The result is either a size or an error code, so it must be tested before it is used as a
  // length.
  if (ZSTD_isError(length)) throw std::runtime_error("ZSTD_compress");
  out.resize(length);
  return out;
}

}  // namespace

std::string compressed(const std::string& text, compression kind) {
  switch (kind) {
    case compression::gzip:
      return gzip(text);
    case compression::bzip2:
      return bzip2(text);
    case compression::xz:
      return xz(text);
    case compression::zstd:
      return zstd(text);
    case compression::none:
      break;
  }
  throw std::invalid_argument("compressed: no compression");
}
