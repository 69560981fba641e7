/*
 * Runs read_in_order over lists of fake decoders and checks which one's bytes are accepted and how
 * the failures are worded. A fake settles in advance whether its program is missing, fails or
 * hands over bytes, so no real program is started. The table compares success, error text, missing
 * program and bytes for each list, since the four have to agree.
 */
#include "readers.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace extract {
namespace {

const std::string kMember = "the member";

// zlib takes the length as a uInt, so this suits short test strings, not data of 4 GiB or more.
std::uint32_t crc_of(const std::string& s) {
  return static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// A reader that is missing, fails with `error`, or gives `bytes`.
Reader fake(const std::string& name, bool handoff, bool missing, const std::string& error, const std::string& bytes = "") {
  Reader r;
  r.name = name;
  r.handoff = handoff;
  // Captures by value because the Reader outlives the reference parameters of this call.
  r.run = [=](MemberData& data) {
    data.take(bytes.data(), bytes.size());
    return ReaderRun{missing, error};
  };
  return r;
}

Reader missing(const std::string& name) { return fake(name, true, true, ""); }
Reader gives(const std::string& name, const std::string& bytes) { return fake(name, true, false, "", bytes); }
Reader fails(const std::string& name, const std::string& error) { return fake(name, false, false, error); }

TEST(ReadInOrder, TheFirstCheckedOutputWinsAndFailuresJoinByOneRule) {
  // "not it at all" fails on size, 13 bytes against 10, while "the membeR" has the right 10 bytes
  // and fails on the CRC.
  const MemberCheck check{kMember.size(), crc_of(kMember), std::nullopt};
  const struct {
    const char* what;
    std::vector<Reader> readers;
    std::string want_error;  // empty: the member is read
    std::string want_missing = "";
  } kCases[] = {
      {"the first gives it", {gives("unzip", kMember), missing("7zz")}, ""},
      {"a wrong output, then the member", {gives("unzip", "not it at all"), gives("7zz", kMember)}, ""},
      {"a missing one is passed over", {missing("unzip"), gives("7zz", kMember)}, ""},
      {"one missing", {missing("unar")}, "M needs unar, which is not on PATH", "unar"},
      {"both missing", {missing("arj"), missing("7zz")}, "M needs arj or 7zz, and neither is on PATH", "arj or 7zz"},
      {"a decoder failed, the program missing", {fails("libarchive", "Bad RAR file"), missing("unar")},
       "M: Bad RAR file; unar is not on PATH"},
      {"the first missing, the second wrong", {missing("unzip"), gives("7zz", "not it at all")},
       "M: 7zz could not extract it: read 13 bytes where the member holds 10"},
      {"both wrong", {gives("arj", "the membeR"), fails("7zz", "7zz could not extract it")},
       "M: arj could not extract it: CRC error; nor could 7zz"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const Outcome o = read_in_order(c.readers, check, "M");
    EXPECT_EQ(o.ok, c.want_error.empty());
    EXPECT_EQ(o.error, c.want_error);
    EXPECT_EQ(o.missing_program, c.want_missing);
    // Wrong bytes from a reader must not leak out with the error.
    EXPECT_EQ(o.bytes, c.want_error.empty() ? kMember : "");
  }
}

TEST(ReadInOrder, AMemberThatCannotBeCheckedIsNeverRead) {
  bool ran = false;
  Reader r = gives("unzip", kMember);
  r.run = [&](MemberData&) {
    ran = true;
    return ReaderRun{};
  };
  // Only the size is given, and that alone must not be enough to start a reader.
  const Outcome o = read_in_order({r}, MemberCheck{kMember.size(), std::nullopt, std::nullopt}, "M");
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.error, "the member carries no checksum to check it by");
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace extract
