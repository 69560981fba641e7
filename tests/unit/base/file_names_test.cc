// The name checks over the host's NameRules: the POSIX host's (no drives)
// and a host with drives and '\' as its separator.
#include "base/file_names.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_host.h"

namespace base {
namespace {

class RulesFileSystem final : public support::MemoryFileSystem {
 public:
  RulesFileSystem(NameRules rules, std::string cwd) : rules_(rules), cwd_(std::move(cwd)) {}
  Failure current_directory(std::string& out) override {
    out = cwd_;
    return Failure::kNone;
  }
  NameRules name_rules() override { return rules_; }

 private:
  NameRules rules_;
  std::string cwd_;
};

TEST(CheckName, DrivesSeparatorsAndRootsAreTheHosts) {
  RulesFileSystem posix({false, '/', 4096}, "/srv/arc");
  RulesFileSystem drives({true, '\\', 260}, "C:\\BBS\\ARC");
  const struct {
    RulesFileSystem* fs;
    std::string name, path, full_name;
  } kCases[] = {
      {&posix, "c:\\files\\a.zip", "/files/a.zip", "/FILES/A.ZIP"},  // the drive dropped
      {&posix, "sub\\..\\a.zip", "sub/../a.zip", "/SRV/ARC/A.ZIP"},
      {&posix, "C:a.zip", "a.zip", "/SRV/ARC/A.ZIP"},
      {&drives, "a.zip", "a.zip", "/C:/BBS/ARC/A.ZIP"},
      {&drives, "/files/a.zip", "\\files\\a.zip", "/C:/FILES/A.ZIP"},  // rooted on the current drive
      {&drives, "d:\\files\\a.zip", "d:\\files\\a.zip", "/D:/FILES/A.ZIP"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckedName out;
    ASSERT_EQ(check_name(*c.fs, c.name, true, out), 0);
    EXPECT_EQ(out.path, c.path);
    EXPECT_EQ(out.full_name, c.full_name);
  }
}

TEST(CheckName, FullNamePastTheHostsLimitIs64) {
  RulesFileSystem small({true, '\\', 20}, "C:\\");
  CheckedName out;
  EXPECT_EQ(check_name(small, "\\" + std::string(16, 'a'), true, out), 0);  // "/C:/" and 16
  EXPECT_EQ(check_name(small, "\\" + std::string(17, 'a'), true, out), 64);
}

}  // namespace
}  // namespace base
