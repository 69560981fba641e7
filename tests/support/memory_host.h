// In-memory stand-ins for the host beneath base::Machine, for the fuzz
// targets and for unit tests that need no real disk: a file system of byte
// strings whose reads can be made short, an interpreter that starts
// nothing, and a console link
// that records nothing. Fast enough to run a million inputs a minute and
// with no state left between inputs. Header only: the fuzz targets build
// without the test libraries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/console_link.h"
#include "base/system_ports.h"
#include "support/built_host.h"

namespace support {

class MemoryFileSystem : public base::FileSystem {
 public:
  // Each read hands back at most this many bytes (at least 1).
  std::size_t read_chunk = 512;
  std::map<std::string, std::string> files;

  base::Failure current_directory(std::string& out) override {
    out = "/arc";
    return base::Failure::kNone;
  }
  // The one directory that exists besides the current one, as it may be
  // named; empty: every name is a directory.
  std::vector<std::string> directories;
  base::Failure change_directory(const std::string& path) override {
    if (directories.empty()) return base::Failure::kNone;
    for (const std::string& d : directories) {
      if (d == path) return base::Failure::kNone;
    }
    return base::Failure::kPathNotFound;
  }
  base::Failure status(const std::string& path, base::FileStatus& out) override {
    if (!files.count(path)) return base::Failure::kFileNotFound;
    out = {base::FileKind::kRegular, false};
    return base::Failure::kNone;
  }
  base::Failure names_like(const std::string&, const std::string& want,
                           std::vector<std::string>& matches) override {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    matches.clear();
    for (const auto& [name, bytes] : files) {
      if (name.size() == want.size() &&
          std::equal(name.begin(), name.end(), want.begin(), [&](char a, char b) { return fold(a) == fold(b); })) {
        matches.push_back(name);
      }
    }
    return base::Failure::kNone;
  }
  base::Failure open_read(const std::string& path, base::Links, base::Handle& out) override {
    return open(path, false, out);
  }
  base::Failure open_append(const std::string& path, base::Handle& out) override {
    return open(path, true, out);
  }
  base::Failure create_file(const std::string& path, base::Handle& out) override {
    if (files.count(path)) return base::Failure::kAlreadyExists;
    files[path];
    return open(path, true, out);
  }
  base::Failure read(base::Handle h, char* buffer, std::size_t size, std::size_t& got) override {
    Open& o = handles_.at(h);
    const std::string& bytes = files.at(o.path);
    got = o.position >= bytes.size()
              ? 0
              : std::min({size, bytes.size() - o.position, std::max<std::size_t>(read_chunk, 1)});
    std::copy_n(bytes.data() + o.position, got, buffer);
    o.position += got;
    return base::Failure::kNone;
  }
  base::Failure write(base::Handle h, const char* buffer, std::size_t size) override {
    Open& o = handles_.at(h);
    std::string& bytes = files.at(o.path);
    if (o.appending) o.position = bytes.size();
    if (bytes.size() < o.position + size) bytes.resize(o.position + size);
    std::copy_n(buffer, size, bytes.data() + o.position);
    o.position += size;
    return base::Failure::kNone;
  }
  base::Failure size(base::Handle h, std::uint64_t& out) override {
    out = files.at(handles_.at(h).path).size();
    return base::Failure::kNone;
  }
  base::Failure seek(base::Handle h, std::uint64_t position) override {
    handles_.at(h).position = position;
    return base::Failure::kNone;
  }
  base::Failure truncate(base::Handle h, std::uint64_t size) override {
    files.at(handles_.at(h).path).resize(size);
    return base::Failure::kNone;
  }
  base::Failure close(base::Handle h) override {
    return handles_.erase(h) ? base::Failure::kNone : base::Failure::kOther;
  }
  base::Failure remove_file(const std::string& path) override {
    return files.erase(path) ? base::Failure::kNone : base::Failure::kFileNotFound;
  }
  bool names_are_utf8() override { return false; }
  base::NameRules name_rules() override { return {false, '/', 4096}; }

  std::size_t open_handles() const { return handles_.size(); }

 private:
  struct Open {
    std::string path;
    std::uint64_t position = 0;
    bool appending = false;  // every write lands at the end
  };
  base::Failure open(const std::string& path, bool appending, base::Handle& out) {
    if (!files.count(path)) return base::Failure::kFileNotFound;
    out = next_handle_++;
    handles_[out] = Open{path, 0, appending};
    return base::Failure::kNone;
  }
  std::map<base::Handle, Open> handles_;
  base::Handle next_handle_ = 3;
};

class NoProcesses final : public base::CommandInterpreter {
 public:
  // Nothing is ever started, so no word needs protecting.
  std::string protect_word(std::string_view word) override { return std::string(word); }
  std::size_t max_line_length() override { return 131'071; }
  base::CommandEnd run_line(std::string_view) override { return {base::Failure::kOther, 0}; }
};

// The host's ends as the POSIX host has them; the end requests from outside
// are played by `check`, which throws base::EndSignal to end the run.
class PlayedEnds final : public base::EndPort {
 public:
  std::function<void()> check;
  int break_status() override { return support::kHostBreakStatus; }
  int pending_end_request() override {
    if (check) check();
    return 0;
  }
};

class QuietConsoleLink final : public base::ConsoleLink {
 public:
  void release_console() override {}
  void reclaim_console() override {}
  void write_report(std::string_view) override {}
  void key_prompt() override {}
  void close_console() override {}
};

}  // namespace support
