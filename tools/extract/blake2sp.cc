#include "blake2sp.h"

#include <blake2.h>
#include <dlfcn.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace extract {

namespace {

struct Library {
  decltype(&blake2sp_init) init = nullptr;
  decltype(&blake2sp_update) update = nullptr;
  decltype(&blake2sp_final) final = nullptr;
};

// Loaded once and kept for the life of the process.
const Library* library() {
  static const Library* loaded = [] () -> const Library* {
    // libb2 hashes the eight lanes of BLAKE2sp on OpenMP threads: starting
    // them costs some ten times the hashing of a description. OpenMP reads
    // its limits once, as it is loaded; the sysop's own setting comes back
    // after, for the programs started later.
    const char* before = std::getenv("OMP_THREAD_LIMIT");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("OMP_THREAD_LIMIT", "1", 1);
    void* handle = ::dlopen("libb2.so.1", RTLD_NOW | RTLD_LOCAL);
    if (before != nullptr) {
      ::setenv("OMP_THREAD_LIMIT", saved.c_str(), 1);
    } else {
      ::unsetenv("OMP_THREAD_LIMIT");
    }
    if (handle == nullptr) return nullptr;
    static Library lib;
    lib.init = reinterpret_cast<decltype(lib.init)>(::dlsym(handle, "blake2sp_init"));
    lib.update = reinterpret_cast<decltype(lib.update)>(::dlsym(handle, "blake2sp_update"));
    lib.final = reinterpret_cast<decltype(lib.final)>(::dlsym(handle, "blake2sp_final"));
    if (lib.init == nullptr || lib.update == nullptr || lib.final == nullptr) return nullptr;
    return &lib;
  }();
  return loaded;
}

}  // namespace

struct Blake2sp::State {
  const Library* lib;
  blake2sp_state s;
  std::optional<std::array<std::uint8_t, 32>> digest;
};

Blake2sp::Blake2sp() {
  const Library* lib = library();
  if (lib == nullptr) return;
  auto state = std::make_unique<State>();
  state->lib = lib;
  if (lib->init(&state->s, 32) != 0) return;
  state_ = std::move(state);
}

Blake2sp::~Blake2sp() = default;

void Blake2sp::update(const void* bytes, std::size_t count) {
  if (state_) state_->lib->update(&state_->s, static_cast<const std::uint8_t*>(bytes), count);
}

std::array<std::uint8_t, 32> Blake2sp::digest() {
  if (!state_) return {};
  if (!state_->digest) {
    std::array<std::uint8_t, 32> out{};
    state_->lib->final(&state_->s, out.data(), out.size());
    state_->digest = out;
  }
  return *state_->digest;
}

}  // namespace extract
