// The environment a direct start hands on must be the one /bin/sh hands
// on: checked against the host's own shell, entry for entry, for
// environments that hold what the shell drops or changes.
#include "host/posix/shell_environment.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace host {
namespace {

// What a program that /bin/sh -c starts finds in its environment, sorted.
std::vector<std::string> shell_hands_on(const std::vector<std::string>& env, const std::string& out) {
  std::vector<std::string> strings = env;
  std::vector<char*> envp;
  for (std::string& s : strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string script = "exec /usr/bin/env -0 > '" + out + "'";
  char sh[] = "/bin/sh";
  char c[] = "-c";
  char* argv[] = {sh, c, script.data(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, sh, nullptr, nullptr, argv, envp.data()) != 0) return {"<not started>"};
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::ifstream in(out, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::vector<std::string> got;
  std::string entry;
  while (std::getline(bytes, entry, '\0')) got.push_back(entry);
  std::sort(got.begin(), got.end());
  return got;
}

TEST(ShellEnvironment, IsWhatTheHostShellHandsOn) {
  support::TempDir dir;
  std::filesystem::create_directory(dir.file("real"));
  std::filesystem::create_directory_symlink(dir.file("real"), dir.file("link"));
  support::CurrentDirectory in(dir.file("real"));
  const std::string here = std::filesystem::current_path().string();
  using Env = std::vector<std::string>;
  const struct {
    const char* what;
    Env env;
  } kCases[] = {
      {"ordinary entries", {"HOME=/root", "PATH=/usr/bin:/bin", "LANG=C", "EMPTY=", "EQ=a=b"}},
      {"names the shell cannot hold",
       {"noequals", "=empty", "A.B=1", "\xc4=2", "9a=3", "A-B=4", "BASH_FUNC_f%%=() { :; }", "_x9=5", "PATH=/bin"}},
      {"the last of a name wins", {"X=1", "PATH=/usr/bin", "X=2", "PATH=/bin", "Y=3"}},
      {"no PWD", {"PATH=/bin"}},
      {"PWD naming the directory", {"PWD=" + here, "PATH=/bin"}},
      {"PWD naming it through a link", {"PWD=" + dir.file("link"), "PATH=/bin"}},
      {"PWD naming it with dots", {"PWD=" + dir.file("link/../real/."), "PATH=/bin"}},
      {"PWD naming another directory", {"PWD=/", "PATH=/bin"}},
      {"PWD relative", {"PWD=real", "PATH=/bin"}},
      {"PWD missing", {"PWD=/no/such/dir", "PWD=" + here + "/", "PWD=/nowhere", "PATH=/bin"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::optional<Env> got = shell_environment(c.env);
    ASSERT_TRUE(got.has_value());
    std::sort(got->begin(), got->end());
    EXPECT_EQ(*got, shell_hands_on(c.env, dir.file("env.out")));
  }
}

TEST(ShellEnvironment, LeavesToTheShellWhatItResets) {
  // The shell resets IFS and OPTIND and sets PPID to its own parent; with
  // an OPTIND that is no number it does not even start.
  for (const char* entry : {"IFS=x", "OPTIND=5", "OPTIND=v", "PPID=1"}) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(shell_environment({"PATH=/bin", entry}), std::nullopt);
  }
}

}  // namespace
}  // namespace host
