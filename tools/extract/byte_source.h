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

// Reads an open file descriptor; the descriptor stays the caller's. A file
// of at most kWholeReadBytes is read whole at the first read and served from
// memory after: the header walks read a small archive in ten places or more,
// and one read costs less than ten. Should that read come up short (the file
// shrank), each read goes to the file as for a large one.
class FdSource final : public ByteSource {
 public:
  static constexpr std::uint64_t kWholeReadBytes = 64 * 1024;

  FdSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::uint64_t size() const override { return size_; }
  bool read_at(std::uint64_t offset, void* into, std::size_t count) const override;

 private:
  bool read_file_at(std::uint64_t offset, char* out, std::size_t count) const;

  int fd_;
  std::uint64_t size_;
  mutable std::string whole_;
  mutable bool whole_tried_ = false;
};

}  // namespace extract
