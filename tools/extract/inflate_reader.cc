/*
 * Reads a zip member's bytes out of the archive in chunks of at most 64 KiB and passes them to
 * MemberData, either as they stand or inflated by zlib. inflate_reader only binds the place, size
 * and kind; the reading happens when the Reader is run. Errors come back as text in the ReaderRun,
 * with whatever was taken before them still in MemberData.
 */
#include "inflate_reader.h"

#include <zlib.h>

#include <algorithm>

namespace extract {

namespace {

constexpr std::size_t kChunk = 65536;

ReaderRun read_stored(const ByteSource& src, std::uint64_t at, std::uint64_t size, MemberData& data) {
  ReaderRun out;
  char buf[kChunk];
  for (std::uint64_t done = 0; done < size;) {
    // The last chunk is cut to what is left: 70,000 bytes are read as 65,536 and then 4,464. A
    // size of 0 reads nothing and is no error.
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, size - done));
    if (!src.read_at(at + done, buf, n)) {
      out.error = "archive truncated";
      break;
    }
    if (!data.take(buf, n)) break;  // past the read cap: the check says so
    done += n;
  }
  return out;
}

// Inflates until the stream ends, the packed bytes run out or the member
// passes the read cap. Bytes after the end of the stream are not looked at.
ReaderRun read_deflated(const ByteSource& src, std::uint64_t at, std::uint64_t size, MemberData& data) {
  ReaderRun out;
  z_stream z{};
  // Negative window bits select raw deflate, which is what a zip member holds: zlib then expects
  // no header or trailer of its own and checks no checksum, so the CRC kept by MemberData is the
  // one that counts.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
    out.error = "out of memory";
    return out;
  }
  unsigned char in[kChunk];
  unsigned char buf[kChunk];
  std::uint64_t fed = 0;
  int r = Z_OK;
  while (r != Z_STREAM_END) {
    if (z.avail_in == 0) {
      if (fed == size) {
        out.error = "the deflated data end before the member does";
        break;
      }
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof in, size - fed));
      if (!src.read_at(at + fed, in, n)) {
        out.error = "archive truncated";
        break;
      }
      fed += n;
      z.next_in = in;
      z.avail_in = static_cast<uInt>(n);
    }
    z.next_out = buf;
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
      out.error = z.msg != nullptr ? std::string("damaged member: ") + z.msg : "damaged member";
      break;
    }
    const std::size_t made = sizeof buf - z.avail_out;
    // The last bytes can come from the same call that returns Z_STREAM_END, so they are taken
    // before the loop looks at r.
    if (!data.take(reinterpret_cast<const char*>(buf), made)) break;
    if (r == Z_BUF_ERROR && made == 0 && z.avail_in != 0) {
      out.error = "damaged member";  // no progress with input and room
      break;
    }
  }
  // Each break above ends here, so zlib's state is freed after a failure too.
  inflateEnd(&z);
  return out;
}

}  // namespace

Reader inflate_reader(const ByteSource& source, std::uint64_t data_offset, std::uint64_t packed_size, ZipData kind) {
  Reader r;
  r.name = kind == ZipData::kStored ? "the archive itself" : "zlib";
  r.run = [&source, data_offset, packed_size, kind](MemberData& data) {
    return kind == ZipData::kStored ? read_stored(source, data_offset, packed_size, data)
                                    : read_deflated(source, data_offset, packed_size, data);
  };
  return r;
}

}  // namespace extract
