// BLAKE2sp, the hash a RAR 5 member may carry in place of its CRC32, from
// libb2. The library is loaded when a hash is first needed, not at every
// start: its OpenMP runtime would cost each extraction more than the rest
// of its start-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace extract {

class Blake2sp {
 public:
  // Fails (ok() false) when libb2 cannot be loaded.
  Blake2sp();
  ~Blake2sp();
  Blake2sp(const Blake2sp&) = delete;
  Blake2sp& operator=(const Blake2sp&) = delete;

  bool ok() const { return state_ != nullptr; }
  void update(const void* bytes, std::size_t count);
  // The hash of every byte given; no update may follow.
  std::array<std::uint8_t, 32> digest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace extract
