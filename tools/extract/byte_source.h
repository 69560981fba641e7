// Random access to the bytes of an archive: a file read at offsets, or a string
// in tests. A read past the end fails; it never returns short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace extract {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  virtual bool read_at(std::uint64_t offset, void* into, std::size_t count) const = 0;
};

class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool read_at(std::uint64_t offset, void* into, std::size_t count) const override;

 private:
  std::string bytes_;
};

// Reads an open file descriptor; the descriptor stays the caller's.
class FdSource final : public ByteSource {
 public:
  FdSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::uint64_t size() const override { return size_; }
  bool read_at(std::uint64_t offset, void* into, std::size_t count) const override;

 private:
  int fd_;
  std::uint64_t size_;
};

}  // namespace extract
