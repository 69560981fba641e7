// The project's own commands for a sysop's machine: make uninstall removes
// what make install put under PREFIX, and scripts/setup.sh, when it cannot
// install, names what is missing and how to install it instead of failing
// obscurely.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/tool_run.h"

namespace {

const std::string kSource = ROTULIX_SOURCE_DIR;

std::vector<std::string> tree(const std::string& dir) {
  support::RunOptions o;
  o.env = support::env_with_path("/usr/bin:/bin");
  const auto r = support::run_program({"/usr/bin/find", dir, "-mindepth", "1", "-not", "-type", "d"}, o);
  std::vector<std::string> files;
  for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1) {
    files.push_back(r.out.substr(at, end - at));
  }
  return files;
}

TEST(Install, UninstallRemovesWhatInstallPut) {
  support::ScratchDir prefix;
  support::write_file(prefix / "keep.txt", "not ours");
  support::RunOptions o;
  o.env = support::env_with_path("/usr/bin:/bin");
  const auto install =
      support::run_program({ROTULIX_CMAKE, "--install", ROTULIX_BINARY_DIR, "--prefix", prefix.path()}, o);
  ASSERT_EQ(install.exit_status, 0) << install.out << install.err;
  ASSERT_EQ(tree(prefix.path()).size(), 7u);
  const auto uninstall = support::run_program(
      {ROTULIX_CMAKE, "-DPREFIX=" + prefix.path(), "-P", kSource + "/cmake/uninstall.cmake"}, o);
  ASSERT_EQ(uninstall.exit_status, 0) << uninstall.out << uninstall.err;
  EXPECT_EQ(tree(prefix.path()), std::vector<std::string>{prefix / "keep.txt"});
  EXPECT_FALSE(support::exists(prefix / "libexec/rotulix"));
}

// As a user who is not root and has no sudo, setup names the missing
// packages and the apt-get line, and fails; a package of an architecture
// dpkg lacks adds the lines that add it first.
TEST(Setup, WithoutRootOrSudoSaysWhatToInstall) {
  const struct {
    std::string list, err;
  } kCases[] = {
      {"# a comment\ncoreutils\nrotulix-no-such-package\n",
       "setup: these Debian packages are missing: rotulix-no-such-package\n"
       "setup: install them as root, then run make again:\n"
       "  apt-get install --no-install-recommends rotulix-no-such-package\n"},
      {"coreutils\nrotulix-no-such-package:rotulixarch\nrotulix-other:rotulixarch\n",
       "setup: these Debian packages are missing: rotulix-no-such-package:rotulixarch rotulix-other:rotulixarch\n"
       "setup: install them as root, then run make again:\n"
       "  dpkg --add-architecture rotulixarch\n"
       "  apt-get update\n"
       "  apt-get install --no-install-recommends rotulix-no-such-package:rotulixarch rotulix-other:rotulixarch\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.list);
    support::ScratchDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    support::write_file(dir / "packages.txt", c.list);
    // A PATH with what setup uses and no sudo.
    ASSERT_EQ(::mkdir((dir / "bin").c_str(), 0755), 0);
    for (const char* tool : {"dpkg-query", "dpkg", "grep", "id", "dirname"}) {
      ASSERT_EQ(::symlink(("/usr/bin/" + std::string(tool)).c_str(), (dir / "bin/" + tool).c_str()), 0) << tool;
    }
    // A copy, which the other user can read wherever the checkout lies.
    support::write_file(dir / "setup.sh", support::read_file(kSource + "/scripts/setup.sh"));
    std::vector<std::string> argv = {"/bin/sh", dir / "setup.sh", dir / "packages.txt"};
    if (::geteuid() == 0) {
      argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    support::RunOptions o;
    o.env = {"PATH=" + (dir / "bin"), "HOME=" + dir.path()};
    o.cwd = dir.path();
    const auto r = support::run_program(argv, o);
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
