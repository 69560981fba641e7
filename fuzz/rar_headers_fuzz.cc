// The extractor's own walk over RAR 4.x and RAR 5 headers (for the CRCs
// that libarchive does not check) over arbitrary bytes. Whatever the bytes,
// the walk must end, read nothing outside the archive, and give no more
// file headers than the bytes could hold. The first input byte picks the
// signature put in front (RAR 4.x, RAR 5, or none: the input as it is).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "byte_source.h"
#include "rar_headers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes;
  switch (data[0] % 3) {
    case 0: bytes = std::string("Rar!\x1a\x07\x00", 7); break;
    case 1: bytes = std::string("Rar!\x1a\x07\x01\x00", 8); break;
    default: break;
  }
  bytes.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  const extract::StringSource source(bytes);
  std::vector<extract::RarFileCrc> files;
  extract::read_rar_file_crcs(source, files);
  // Every file header takes at least 7 bytes.
  if (files.size() * 7 > bytes.size()) std::abort();
  return 0;
}
