// The extractor's own ARJ decoder over arbitrary bytes. Whatever the
// stream, the decoding must end, read nothing outside the packed bytes (the
// sanitizers watch), and either make exactly the member's size or fail with
// a reason and hand over nothing at all.
// An input beginning with 'A' is an archive: each of its members that the
// header walk finds is decoded as its header says. Any other input is a
// stream: its first byte picks the method (modulo 5), the next two the
// original size (up to 64 KiB), and the rest is the packed bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "arj_decoder.h"
#include "arj_headers.h"
#include "byte_source.h"
#include "fuzz_check.h"

namespace {

void decode_and_check(const extract::ByteSource& source, std::uint64_t at, std::uint64_t packed, std::uint8_t method,
                      std::uint32_t original_size) {
  std::uint64_t given = 0;
  const std::string error =
      extract::decode_arj_member(source, at, packed, method, original_size, [&](const char*, std::size_t n) {
        given += n;
        return true;
      });
  FUZZ_CHECK(given <= original_size);
  if (error.empty()) {
    // A stored member copies its packed bytes, which the header said are
    // its size; the others make exactly the size.
    FUZZ_CHECK(given == original_size);
  } else {
    FUZZ_CHECK(given == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == 'A') {
    const extract::StringSource source(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    std::vector<extract::ArjEntry> entries;
    std::string error;
    extract::read_arj_headers(source, 0, entries, error);
    for (const extract::ArjEntry& e : entries) {
      // The extractor never asks for more than its read cap.
      if (e.original_size > (std::uint32_t{16} << 20)) continue;
      decode_and_check(source, e.data_offset, e.compressed_size, e.method, e.original_size);
    }
    return 0;
  }
  if (size < 3) return 0;
  const auto method = static_cast<std::uint8_t>(data[0] % 5);
  const auto original_size = static_cast<std::uint32_t>(data[1] | (data[2] << 8));
  const extract::StringSource source(std::string(reinterpret_cast<const char*>(data) + 3, size - 3));
  decode_and_check(source, 0, size - 3, method, original_size);
  return 0;
}
