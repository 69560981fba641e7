// An ARJ member's packed bytes decoded in this process, for methods 0
// (stored), 1 to 3 (LZ77 with static Huffman codes sent per block) and 4
// (LZ77 with unary-prefixed lengths and positions). Portable: no system
// header. Every read is bounds-checked; a damaged stream ends with an error,
// and never more than the member's original size is made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "byte_source.h"
#include "readers.h"

namespace extract {

// Whether `method` is one that decode_arj_member decodes.
bool arj_method_decoded(std::uint8_t method);

// Decodes the `packed_size` bytes at `data_offset` in `source`, packed with
// `method`, into `original_size` bytes handed to `sink` in pieces (a sink
// that returns false stops the decoding, with no error). Returns an empty
// string when all `original_size` bytes were made, else why not.
std::string decode_arj_member(const ByteSource& source, std::uint64_t data_offset, std::uint64_t packed_size,
                              std::uint8_t method, std::uint32_t original_size,
                              const std::function<bool(const char*, std::size_t)>& sink);

// The reader of such a member for read_in_order; the source must outlive it.
Reader arj_decoder_reader(const ByteSource& source, std::uint64_t data_offset, std::uint64_t packed_size,
                          std::uint8_t method, std::uint32_t original_size);

}  // namespace extract
