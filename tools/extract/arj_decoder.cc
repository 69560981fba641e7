#include "arj_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace extract {

namespace {

constexpr std::size_t kChunk = 65536;

// Methods 1-3: a literal or length symbol (256 literals, then lengths 3 to
// 256), a position's bit count (0 to 16), and the code whose lengths send
// the first code's lengths.
constexpr int kLengthLiteralSymbols = 510;
constexpr int kPositionSymbols = 17;
constexpr int kLengthCodeSymbols = 19;
constexpr int kMinMatch = 3;
constexpr int kMaxCodeLength = 16;

// The packed bytes, read MSB first. Past the last packed byte zeros are
// read (the decoder looks 16 bits ahead), but a stream that takes any of
// them for its own bits is cut short.
class BitReader {
 public:
  BitReader(const ByteSource& source, std::uint64_t at, std::uint64_t size)
      : source_(source), at_(at), size_(size) {}

  // The next `n` (at most 16) bits, not consumed.
  unsigned peek(int n) {
    fill(n);
    return static_cast<unsigned>((acc_ >> (held_ - n)) & ((std::uint64_t{1} << n) - 1));
  }
  void skip(int n) {
    fill(n);
    held_ -= n;
    consumed_ += static_cast<std::uint64_t>(n);
  }
  unsigned get(int n) {
    if (n == 0) return 0;
    const unsigned v = peek(n);
    skip(n);
    return v;
  }
  // Whether the stream took more bits than the packed bytes hold, or the
  // archive could not be read.
  bool overrun() const { return consumed_ > size_ * 8 || failed_; }
  bool failed() const { return failed_; }

 private:
  void fill(int n) {
    while (held_ < n) {
      acc_ = (acc_ << 8) | next_byte();
      held_ += 8;
    }
  }
  unsigned next_byte() {
    if (pos_ == end_) {
      if (read_ == size_ || failed_) return 0;
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(buf_.size(), size_ - read_));
      if (!source_.read_at(at_ + read_, buf_.data(), n)) {
        failed_ = true;
        return 0;
      }
      read_ += n;
      pos_ = 0;
      end_ = n;
    }
    return buf_[pos_++];
  }

  const ByteSource& source_;
  std::uint64_t at_;
  std::uint64_t size_;
  std::uint64_t read_ = 0;  // packed bytes read into the buffer so far
  std::array<unsigned char, kChunk> buf_{};
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t acc_ = 0;
  int held_ = 0;  // bits of acc_ not yet consumed
  std::uint64_t consumed_ = 0;
  bool failed_ = false;
};

// A canonical Huffman code: codes given out by length, then by symbol, each
// code read MSB first. Codes up to kTableBits long are found by one look-up.
class HuffmanCode {
 public:
  // From the code lengths (0: symbol unused). False unless the lengths
  // make a complete code.
  bool build(const std::vector<std::uint8_t>& lengths) {
    single_ = -1;
    std::array<int, kMaxCodeLength + 1> count{};
    for (const std::uint8_t len : lengths) {
      if (len > kMaxCodeLength) return false;
      ++count[len];
    }
    long left = 1;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
      left = left * 2 - count[static_cast<std::size_t>(len)];
      if (left < 0) return false;
    }
    if (left != 0) return false;
    // Symbols in code order, and the first code of each length.
    std::array<int, kMaxCodeLength + 2> offset{};
    for (int len = 1; len <= kMaxCodeLength; ++len) {
      offset[static_cast<std::size_t>(len) + 1] =
          offset[static_cast<std::size_t>(len)] + count[static_cast<std::size_t>(len)];
    }
    count_ = count;
    symbols_.assign(static_cast<std::size_t>(offset[kMaxCodeLength + 1]), 0);
    std::array<int, kMaxCodeLength + 2> next = offset;
    for (std::size_t s = 0; s < lengths.size(); ++s) {
      if (lengths[s] != 0) symbols_[static_cast<std::size_t>(next[lengths[s]]++)] = static_cast<std::uint16_t>(s);
    }
    table_.fill(0);
    unsigned code = 0;
    std::size_t index = 0;
    for (int len = 1; len <= kTableBits; ++len) {
      for (int i = 0; i < count[static_cast<std::size_t>(len)]; ++i, ++code, ++index) {
        const unsigned first = code << (kTableBits - len);
        const unsigned span = 1U << (kTableBits - len);
        for (unsigned k = 0; k < span; ++k) {
          table_[first + k] = (std::uint32_t{symbols_[index]} << 5) | static_cast<std::uint32_t>(len);
        }
      }
      code <<= 1;
    }
    return true;
  }
  // A code of one symbol, sent with no bits.
  void single(int symbol) { single_ = symbol; }

  int decode(BitReader& in) const {
    if (single_ >= 0) return single_;
    const unsigned bits = in.peek(kMaxCodeLength);
    const std::uint32_t hit = table_[bits >> (kMaxCodeLength - kTableBits)];
    if (hit != 0) {
      in.skip(static_cast<int>(hit & 31));
      return static_cast<int>(hit >> 5);
    }
    unsigned first = 0;
    int index = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
      const unsigned code = bits >> (kMaxCodeLength - len);
      const int count = count_[static_cast<std::size_t>(len)];
      if (code - first < static_cast<unsigned>(count)) {
        in.skip(len);
        return symbols_[static_cast<std::size_t>(index) + (code - first)];
      }
      index += count;
      first = (first + static_cast<unsigned>(count)) << 1;
    }
    return -1;  // not reached for a complete code
  }

 private:
  static constexpr int kTableBits = 10;
  int single_ = -1;
  std::array<int, kMaxCodeLength + 1> count_{};
  std::vector<std::uint16_t> symbols_;
  std::array<std::uint32_t, 1U << kTableBits> table_{};
};

// The output made so far: at most `limit` bytes, with matches copied from
// what is already there.
class Output {
 public:
  explicit Output(std::uint32_t limit) : limit_(limit) {
    bytes_.reserve(std::min<std::size_t>(limit, std::size_t{1} << 20));
  }
  bool full() const { return bytes_.size() >= limit_; }
  void literal(unsigned byte) { bytes_.push_back(static_cast<char>(byte)); }
  // `length` bytes from `distance` + 1 back.
  std::string match(std::size_t length, std::size_t distance) {
    if (distance >= bytes_.size()) return "a match reaches before the member's start";
    if (length > limit_ - bytes_.size()) return "a match runs past the member's size";
    std::size_t from = bytes_.size() - distance - 1;
    for (std::size_t i = 0; i < length; ++i) bytes_.push_back(bytes_[from++]);
    return {};
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::uint32_t limit_;
  std::string bytes_;
};

// The lengths of the position code or of the code that sends the other
// code's lengths: a count, then 3-bit lengths where 7 goes on in unary;
// after the third, `zeros_after_third` lets 2 bits give a run of unused ones.
std::string read_small_code(BitReader& in, int symbols, int count_bits, bool zeros_after_third, HuffmanCode& code) {
  const int n = static_cast<int>(in.get(count_bits));
  if (n == 0) {
    const int only = static_cast<int>(in.get(count_bits));
    if (only >= symbols) return "a code names a symbol it does not have";
    code.single(only);
    return {};
  }
  if (n > symbols) return "a code has more lengths than symbols";
  std::vector<std::uint8_t> lengths(static_cast<std::size_t>(symbols), 0);
  int i = 0;
  while (i < n) {
    int len = static_cast<int>(in.peek(3));
    if (len == 7) {
      in.skip(3);
      while (in.get(1) == 1) {
        if (++len > kMaxCodeLength) return "a code length is too long";
      }
    } else {
      in.skip(3);
    }
    lengths[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(len);
    if (zeros_after_third && i == 3) {
      // The run may pass the count: the lengths after it are unused anyway.
      i += static_cast<int>(in.get(2));
    }
  }
  if (!code.build(lengths)) return "the code lengths make no complete code";
  return {};
}

// The lengths of the length/literal code, sent in the code just read:
// symbols 0-2 are runs of unused ones (1; 3 to 18; 20 to 531), the others
// a length of the symbol less 2.
std::string read_length_literal_code(BitReader& in, const HuffmanCode& lengths_code, HuffmanCode& code) {
  constexpr int kCountBits = 9;
  const int n = static_cast<int>(in.get(kCountBits));
  if (n == 0) {
    const int only = static_cast<int>(in.get(kCountBits));
    if (only >= kLengthLiteralSymbols) return "a code names a symbol it does not have";
    code.single(only);
    return {};
  }
  if (n > kLengthLiteralSymbols) return "a code has more lengths than symbols";
  std::vector<std::uint8_t> lengths(kLengthLiteralSymbols, 0);
  int i = 0;
  while (i < n) {
    const int c = lengths_code.decode(in);
    if (c < 0 || in.overrun()) return "the packed data end before the member does";
    if (c <= 2) {
      const int run = c == 0 ? 1 : c == 1 ? static_cast<int>(in.get(4)) + 3 : static_cast<int>(in.get(kCountBits)) + 20;
      i += run;
      if (i > kLengthLiteralSymbols) return "a run of unused code lengths runs past the last symbol";
    } else {
      lengths[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(c - 2);
    }
  }
  if (!code.build(lengths)) return "the code lengths make no complete code";
  return {};
}

std::string decode_huffman(BitReader& in, Output& out) {
  HuffmanCode lengths_code;
  HuffmanCode symbols;
  HuffmanCode positions;
  unsigned block_left = 0;
  while (!out.full()) {
    if (block_left == 0) {
      block_left = in.get(16);
      if (block_left == 0) return "a block of no codes";
      lengths_code = HuffmanCode();
      symbols = HuffmanCode();
      positions = HuffmanCode();
      std::string e = read_small_code(in, kLengthCodeSymbols, 5, true, lengths_code);
      if (e.empty()) e = read_length_literal_code(in, lengths_code, symbols);
      if (e.empty()) e = read_small_code(in, kPositionSymbols, 5, false, positions);
      if (in.overrun()) return "the packed data end before the member does";
      if (!e.empty()) return e;
    }
    --block_left;
    const int c = symbols.decode(in);
    if (c < 0) return "damaged member";
    if (c < 256) {
      out.literal(static_cast<unsigned>(c));
    } else {
      const auto length = static_cast<std::size_t>(c - 256 + kMinMatch);
      const int bits = positions.decode(in);
      if (bits < 0) return "damaged member";
      std::size_t distance = 0;
      if (bits > 0) distance = (std::size_t{1} << (bits - 1)) + in.get(bits - 1);
      if (in.overrun()) return "the packed data end before the member does";
      std::string e = out.match(length, distance);
      if (!e.empty()) return e;
    }
    if (in.overrun()) return "the packed data end before the member does";
  }
  return {};
}

// Method 4: a unary prefix of up to `stop - start` ones picks how many bits
// follow, each prefix adding the span of the shorter ones.
std::size_t read_unary_number(BitReader& in, int start, int stop) {
  std::size_t plus = 0;
  std::size_t span = std::size_t{1} << start;
  int width = start;
  for (; width < stop; ++width) {
    if (in.get(1) == 0) break;
    plus += span;
    span <<= 1;
  }
  return plus + in.get(width);
}

std::string decode_fastest(BitReader& in, Output& out) {
  while (!out.full()) {
    const std::size_t c = read_unary_number(in, 0, 7);
    if (c == 0) {
      out.literal(in.get(8));
    } else {
      const std::size_t distance = read_unary_number(in, 9, 13);
      if (in.overrun()) return "the packed data end before the member does";
      std::string e = out.match(c - 1 + kMinMatch, distance);
      if (!e.empty()) return e;
    }
    if (in.overrun()) return "the packed data end before the member does";
  }
  return {};
}

std::string copy_stored(const ByteSource& source, std::uint64_t at, std::uint64_t size, std::uint32_t original_size,
                        const std::function<bool(const char*, std::size_t)>& sink) {
  if (size != original_size) return "a stored member's packed and original sizes differ";
  std::vector<char> buf(kChunk);
  for (std::uint64_t done = 0; done < size;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), size - done));
    if (!source.read_at(at + done, buf.data(), n)) return "archive truncated";
    if (!sink(buf.data(), n)) break;
    done += n;
  }
  return {};
}

}  // namespace

bool arj_method_decoded(std::uint8_t method) { return method <= 4; }

std::string decode_arj_member(const ByteSource& source, std::uint64_t data_offset, std::uint64_t packed_size,
                              std::uint8_t method, std::uint32_t original_size,
                              const std::function<bool(const char*, std::size_t)>& sink) {
  if (!arj_method_decoded(method)) return "ARJ method " + std::to_string(method) + ", which is not decoded here";
  if (method == 0) return copy_stored(source, data_offset, packed_size, original_size, sink);
  auto in = std::make_unique<BitReader>(source, data_offset, packed_size);
  Output out(original_size);
  std::string e = method == 4 ? decode_fastest(*in, out) : decode_huffman(*in, out);
  if (e.empty() && in->failed()) e = "archive truncated";
  if (!e.empty()) return e;
  const std::string& bytes = out.bytes();
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t n = std::min(kChunk, bytes.size() - done);
    if (!sink(bytes.data() + done, n)) break;
    done += n;
  }
  return {};
}

Reader arj_decoder_reader(const ByteSource& source, std::uint64_t data_offset, std::uint64_t packed_size,
                          std::uint8_t method, std::uint32_t original_size) {
  Reader r;
  r.name = "our ARJ decoder";
  r.run = [&source, data_offset, packed_size, method, original_size](MemberData& data) {
    ReaderRun out;
    out.error = decode_arj_member(source, data_offset, packed_size, method, original_size,
                                  [&data](const char* bytes, std::size_t n) { return data.take(bytes, n); });
    return out;
  };
  return r;
}

}  // namespace extract
