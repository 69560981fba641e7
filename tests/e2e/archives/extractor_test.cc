// The extractor program run as Rotulix runs it: from the tool directory, in
// the archive's directory, on archives made by the packaged tools or by the
// test writers, checking the files it leaves and what it says.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "support/archive_maker.h"
#include "support/extract_fixtures.h"
#include "archive_writers/arj_writer.h"
#include "archive_writers/rar_writer.h"
#include "support/tool_run.h"
#include "archive_writers/zip_writer.h"

namespace {

using support::ArchiveKind;
using archive_writers::ArjMember;
using archive_writers::RarMember;
using archive_writers::ZipMember;

// RAR 4 and RAR 5 are listed apart because their headers differ, even though both are kept in
// files ending in .RAR. A loop over this list therefore runs the RAR case twice, once for each
// header layout.
constexpr ArchiveKind kAllKinds[] = {ArchiveKind::kZip, ArchiveKind::kArj, ArchiveKind::kRar4,
                                     ArchiveKind::kRar5};

// Both RAR kinds fall to the default and share TEST.RAR, so a test that loops over the kinds
// overwrites or removes one archive before it makes the next.
std::string archive_name(ArchiveKind k) {
  switch (k) {
    case ArchiveKind::kZip: return "TEST.ZIP";
    case ArchiveKind::kArj: return "TEST.ARJ";
    default: return "TEST.RAR";
  }
}

// Uses lstat, not stat, so a symbolic link is judged as a link and gives false even when it points
// to a regular file. A path that does not exist gives false too.
bool is_regular_file(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

using support::line_count;

// Adds nothing to the fixture, but gives these tests a suite name of their own. The work
// directory, the secret file beside it and the helpers that run the extractor all come from the
// base class.
class Extractor : public support::ExtractorFixture {};

TEST_F(Extractor, FindsTheDescriptionWhateverItsCaseAtTopLevelOrInAFolder) {
  for (const ArchiveKind kind : kAllKinds) {
    // The stored name varies in letter case and in folder depth, while the file expected on disk
    // stays file_id.diz in lower case directly in the work directory.
    for (const char* stored : {"FILE_ID.DIZ", "file_id.diz", "File_Id.Diz", "DOCS/FILE_ID.DIZ",
                               "Docs/Sub/file_id.diz"}) {
      SCOPED_TRACE(std::string(support::kind_name(kind)) + " " + stored);
      // The stored name is part of the text, so a file left by an earlier round could not pass for
      // this one. The bytes above 0x7F and the CR LF pairs would show any conversion of character
      // set or line ends.
      const std::string desc = std::string("\xC9\xCD\xBB Juego ") + stored + "\r\nSegunda\r\n";
      support::make_archive(kind, in_work(archive_name(kind)), {{"GAME.EXE", "MZ"}, {stored, desc}});
      const auto r = extract(kind, archive_name(kind));
      EXPECT_EQ(r.exit_status, 0) << r.err;
      // Success has to be silent as well: a warning on stderr fails the test even when the bytes
      // are right.
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(is_regular_file(in_work("file_id.diz")));
      EXPECT_EQ(support::read_file(in_work("file_id.diz")), desc);
      // Comparing the whole listing also catches a temporary file, a second copy under the stored
      // spelling, a created DOCS folder or an unpacked GAME.EXE.
      EXPECT_EQ(work_files(), (std::vector<std::string>{archive_name(kind), "file_id.diz"}));
      ::unlink(in_work("file_id.diz").c_str());
      ::unlink(in_work(archive_name(kind)).c_str());
    }
  }
}

TEST_F(Extractor, TopLevelWinsOverFolderAndTheFirstDuplicateWins) {
  // The order is what makes this a test. Taking the first match would give "in a folder", the last
  // match "later folder", and the last one at top level "duplicate". Only preferring the top
  // level, and the first entry there, gives "top".
  const std::vector<std::pair<std::string, std::string>> layout = {
      {"A/FILE_ID.DIZ", "in a folder"}, {"FILE_ID.DIZ", "top"}, {"file_id.diz", "duplicate"},
      {"B/file_id.diz", "later folder"}};
  std::vector<ZipMember> zip;
  std::vector<RarMember> rar;
  std::vector<ArjMember> arj;
  // The same four members go to each writer in the same order, so the four formats are held to one
  // rule. Fields not named here keep their defaults.
  for (const auto& [name, data] : layout) {
    zip.push_back({name, data});
    rar.push_back({name, data});
    arj.push_back({name, data});
  }
  // The archive bytes are made up front and written out one case at a time. Since file_id.diz is
  // not removed between cases, each run also has to cope with the result of the run before.
  const struct {
    ArchiveKind kind;
    std::string bytes;
  } kCases[] = {{ArchiveKind::kZip, archive_writers::zip_archive(zip)},
                {ArchiveKind::kArj, archive_writers::arj_archive(arj)},
                {ArchiveKind::kRar4, archive_writers::rar4_archive(rar)},
                {ArchiveKind::kRar5, archive_writers::rar5_archive(rar)}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(support::kind_name(c.kind));
    support::write_file(in_work(archive_name(c.kind)), c.bytes);
    const auto r = extract(c.kind, archive_name(c.kind));
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(support::read_file(in_work("file_id.diz")), "top");
  }
}

TEST_F(Extractor, HostileMembersNeverMakeALinkNorWriteOutsideTheDirectory) {
  // A precondition: if this file were already there, the check at the end of each round would
  // blame the extractor for it. The assertion stops the test before anything is run.
  ASSERT_FALSE(support::exists("/FILE_ID.DIZ"));
  // A zip keeps a link's target as the member's data, so the target goes where the content would.
  // The flag is what turns an ordinary member holding a path into a link.
  const auto link_zip = [&](const std::string& target) {
    ZipMember m{"FILE_ID.DIZ", target};
    m.symlink = true;
    return m;
  };
  const RarMember rar_link{"FILE_ID.DIZ", secret_, RarMember::Kind::kSymlink};
  const ArjMember arj_link{"FILE_ID.DIZ", secret_, 6};
  // Links and odd paths are treated differently. A link is passed over as if it were no match, so
  // the real file in a folder is taken although the link stands at top level. A member named with
  // ../ or a leading slash is still read, but its folder part is dropped and the bytes land in the
  // work directory.
  const struct {
    const char* what;
    ArchiveKind kind;
    std::string bytes;
    const char* want;  // the file_id.diz expected, or nullptr for none
  } kCases[] = {
      {"zip link", ArchiveKind::kZip, archive_writers::zip_archive({link_zip(secret_)}), nullptr},
      {"rar4 link", ArchiveKind::kRar4, archive_writers::rar4_archive({rar_link}), nullptr},
      {"rar5 link", ArchiveKind::kRar5, archive_writers::rar5_archive({rar_link}), nullptr},
      {"arj link", ArchiveKind::kArj, archive_writers::arj_archive({arj_link}), nullptr},
      {"zip link, then a file in a folder", ArchiveKind::kZip,
       archive_writers::zip_archive({link_zip(secret_), {"D/FILE_ID.DIZ", "real"}}), "real"},
      {"rar5 link, then a file in a folder", ArchiveKind::kRar5,
       archive_writers::rar5_archive({rar_link, {"D/FILE_ID.DIZ", "real"}}), "real"},
      {"zip ../", ArchiveKind::kZip, archive_writers::zip_archive({{"../FILE_ID.DIZ", "up"}}), "up"},
      {"zip absolute", ArchiveKind::kZip, archive_writers::zip_archive({{"/FILE_ID.DIZ", "abs"}}), "abs"},
      {"rar4 ../", ArchiveKind::kRar4, archive_writers::rar4_archive({{"../FILE_ID.DIZ", "up"}}), "up"},
      {"rar5 absolute", ArchiveKind::kRar5, archive_writers::rar5_archive({{"/FILE_ID.DIZ", "abs"}}), "abs"},
      {"arj ../", ArchiveKind::kArj, archive_writers::arj_archive({{"../FILE_ID.DIZ", "up"}}), "up"},
      {"arj absolute", ArchiveKind::kArj, archive_writers::arj_archive({{"/FILE_ID.DIZ", "abs"}}), "abs"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    support::write_file(in_work(archive_name(c.kind)), c.bytes);
    const auto r = extract(c.kind, archive_name(c.kind));
    // With the link as the one candidate, the run has to fail like any other: status 1, one line,
    // no output. Creating a link and then complaining would not do.
    if (c.want == nullptr) {
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(line_count(r.err), 1) << r.err;
      EXPECT_FALSE(support::exists(in_work("file_id.diz")));
    } else {
      EXPECT_EQ(r.exit_status, 0) << r.err;
      EXPECT_TRUE(is_regular_file(in_work("file_id.diz")));
      EXPECT_EQ(support::read_file(in_work("file_id.diz")), c.want);
    }
    // Checked after refusals and successes alike. The listing is of the parent of the work
    // directory, so a file written through ../ would show up as a third entry. The secret's text
    // shows that nothing was written through a link, and the last check covers the absolute name.
    EXPECT_EQ(support::list_dir(dir_.path()), (std::vector<std::string>{"secret.txt", "work"}));
    EXPECT_EQ(support::read_file(secret_), "secret\n");
    EXPECT_FALSE(support::exists("/FILE_ID.DIZ"));
    ::unlink(in_work("file_id.diz").c_str());
    ::unlink(in_work(archive_name(c.kind)).c_str());
  }
}

TEST_F(Extractor, LinksStoredByThePackagedToolsAreNotMadeEither) {
  support::ScratchDir stage;
  // The link points to a real file outside the work directory, so following it would succeed and
  // give a readable description. A dangling link would fail for the wrong reason.
  ASSERT_EQ(::symlink(secret_.c_str(), (stage / "FILE_ID.DIZ").c_str()), 0);
  support::RunOptions o;
  o.cwd = stage.path();
  o.env = support::env_with_path("/usr/bin:/bin");
  // With -y zip stores the link itself. Without it zip would follow the link and pack the secret's
  // text as a plain file, and the extractor would rightly accept that.
  ASSERT_EQ(support::run_program({"/usr/bin/zip", "-q", "-y", in_work("L.ZIP"), "FILE_ID.DIZ"}, o)
                .exit_status, 0);
  ASSERT_EQ(support::run_program({"/usr/bin/arj", "a", "-+", "-y", "-i", "-a1", in_work("L.ARJ"),
                                  "FILE_ID.DIZ"}, o).exit_status, 0);
  // The first pair is spelled out because the list's element type is deduced from it; the second,
  // in bare braces, then converts to that type.
  for (const auto& [kind, name] : {std::pair{ArchiveKind::kZip, "L.ZIP"}, {ArchiveKind::kArj, "L.ARJ"}}) {
    SCOPED_TRACE(name);
    const auto r = extract(kind, name);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_FALSE(support::exists(in_work("file_id.diz")));
  }
}

TEST_F(Extractor, DamagedArchivesAndMissingMembersLeaveNoFileBehind) {
  // Bytes that do not compress, so that half the archive is half the member.
  std::string desc = "A description\r\n";
  // The top byte of a 32-bit generator is added until the text is 6,000 bytes long: 15 bytes of
  // text and 5,985 of noise. Unsigned arithmetic wraps by definition, so the bytes are the same on
  // every run: the first is 0, the next 65 (1103527590 >> 24).
  for (unsigned v = 1; desc.size() < 6000; v = v * 1103515245u + 12345u) desc += static_cast<char>(v >> 24);
  // For a zip, the half thrown away also holds the central directory, which stands at the end, so
  // the reader loses the list of members as well as part of the data.
  const auto cut = [](std::string s) { return s.substr(0, s.size() / 2); };
  ZipMember bad_stored{"FILE_ID.DIZ", desc};
  bad_stored.bad_crc = true;
  ZipMember bad_deflated{"FILE_ID.DIZ", desc, ZipMember::Method::kDeflate};
  bad_deflated.bad_crc = true;
  RarMember bad_rar{"FILE_ID.DIZ", desc};
  bad_rar.bad_crc = true;
  ArjMember bad_arj{"FILE_ID.DIZ", desc};
  bad_arj.bad_crc = true;
  // These are made beside the work directory, not in it. The check on each case expects the work
  // directory to hold the archive and nothing else, so a leftover there would fail it.
  support::make_archive(ArchiveKind::kZip, dir_ / "made.zip", {{"FILE_ID.DIZ", desc}});
  support::make_archive(ArchiveKind::kArj, dir_ / "made.arj", {{"FILE_ID.DIZ", desc}});
  // Three sorts of failure share one outcome: data that ends early, data that is complete but does
  // not match its checksum, and archives that have no such member or are no archives at all. A
  // folder of the wanted name counts as no member.
  const struct {
    const char* what;
    ArchiveKind kind;
    std::string bytes;
  } kCases[] = {
      {"zip cut in half", ArchiveKind::kZip, cut(support::read_file(dir_ / "made.zip"))},
      {"arj cut in half", ArchiveKind::kArj, cut(support::read_file(dir_ / "made.arj"))},
      {"rar4 cut in half", ArchiveKind::kRar4, cut(archive_writers::rar4_archive({{"FILE_ID.DIZ", desc}}))},
      {"rar5 cut in half", ArchiveKind::kRar5, cut(archive_writers::rar5_archive({{"FILE_ID.DIZ", desc}}))},
      {"zip stored, CRC wrong", ArchiveKind::kZip, archive_writers::zip_archive({bad_stored})},
      {"zip deflated, CRC wrong", ArchiveKind::kZip, archive_writers::zip_archive({bad_deflated})},
      {"rar4 CRC wrong", ArchiveKind::kRar4, archive_writers::rar4_archive({bad_rar})},
      {"rar5 CRC wrong", ArchiveKind::kRar5, archive_writers::rar5_archive({bad_rar})},
      {"arj CRC wrong", ArchiveKind::kArj, archive_writers::arj_archive({bad_arj})},
      {"zip without it", ArchiveKind::kZip, archive_writers::zip_archive({{"README", "r"}})},
      {"rar5 without it", ArchiveKind::kRar5, archive_writers::rar5_archive({{"README", "r"}})},
      {"arj without it", ArchiveKind::kArj, archive_writers::arj_archive({{"README", "r"}})},
      {"zip with it as a folder", ArchiveKind::kZip, archive_writers::zip_archive({{"FILE_ID.DIZ/", ""}})},
      {"text named .zip", ArchiveKind::kZip, "just some text\n"},
      {"text named .arj", ArchiveKind::kArj, "just some text\n"},
      {"empty .rar", ArchiveKind::kRar4, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    support::write_file(in_work(archive_name(c.kind)), c.bytes);
    // A description from an earlier run is put in place first. A failed run has to remove it, or
    // the caller would take the old text for that of the new archive.
    support::write_file(in_work("file_id.diz"), "stale description\r\n");
    const auto r = extract(c.kind, archive_name(c.kind));
    // Checked apart from the status, since a reader waiting for the bytes that were cut off would
    // show up as a run that had to be stopped.
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    EXPECT_EQ(work_files(), std::vector<std::string>{archive_name(c.kind)});
    ::unlink(in_work(archive_name(c.kind)).c_str());
  }
}

TEST_F(Extractor, MissingArchivesAndFifosFailAtOnceAndRemoveTheStaleFile) {
  // Nothing ever opens the other end of the pipe, so an ordinary open for reading would block and
  // the run would end as timed out. The extractor has to find out that this is no regular file
  // without waiting on it.
  ASSERT_EQ(::mkfifo(in_work("PIPE.ZIP").c_str(), 0644), 0);
  for (const char* name : {"PIPE.ZIP", "NONE.ZIP"}) {
    SCOPED_TRACE(name);
    support::write_file(in_work("file_id.diz"), "stale");
    const auto r = extract(ArchiveKind::kZip, name);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    EXPECT_FALSE(support::exists(in_work("file_id.diz")));
  }
}

TEST_F(Extractor, OldZipMethodsAreReadThroughUnzipByTheirExactName) {
  const std::string desc = "Old \xB0\xB1\xB2 method\r\n" + std::string(5000, 'z') + "\r\n";
  // Lets a table entry state name, method and content on one line.
  const auto old = [&](const std::string& name, ZipMember::Method m, const std::string& data) {
    ZipMember z{name, data};
    z.method = m;
    return z;
  };
  // The wanted name serves both as the name asked for and as the output file. As a pattern,
  // A[1]*?.DIZ matches the decoy A1x.DIZ: [1] takes the 1, * nothing and ? the x. With just the
  // brackets escaped it would match A[1]xy.DIZ instead, so both decoys are needed. The name -x is
  // also an unzip option, which a careless command line would obey.
  const struct {
    const char* what;
    std::vector<ZipMember> members;
    const char* wanted;
  } kCases[] = {
      {"shrink", {old("FILE_ID.DIZ", ZipMember::Method::kShrink, desc)}, "file_id.diz"},
      {"implode", {old("DOCS/File_Id.Diz", ZipMember::Method::kImplode, desc)}, "file_id.diz"},
      {"deflate64", {old("FILE_ID.DIZ", ZipMember::Method::kDeflate64, desc)}, "file_id.diz"},
      {"code page 437 folder name", {old("M\xE9SICA/FILE_ID.DIZ", ZipMember::Method::kShrink, desc)}, "file_id.diz"},
      // Decoys that the name would match as an unzip pattern.
      {"pattern characters",
       {old("A1x.DIZ", ZipMember::Method::kShrink, "decoy"),
        old("A[1]*?.DIZ", ZipMember::Method::kShrink, desc),
        old("A[1]xy.DIZ", ZipMember::Method::kShrink, "decoy")},
       "a[1]*?.diz"},
      {"leading dash", {old("-x", ZipMember::Method::kImplode, desc), old("x", ZipMember::Method::kStore, "decoy")}, "-x"},
  };
  // Without unzip, 7zz reads them, chosen by the same name.
  const std::string no_unzip = path_without({"unzip"});
  for (const auto& c : kCases) {
    // Each case runs once with unzip on PATH and once without. The same bytes are expected both
    // times, so neither reader may treat the name differently from the other.
    for (const std::string& path : {std::string(support::kSystemPath), no_unzip}) {
      SCOPED_TRACE(std::string(c.what) + (path == no_unzip ? ", through 7zz" : ""));
      support::write_file(in_work("OLD.ZIP"), archive_writers::zip_archive(c.members));
      const auto r = extract(ArchiveKind::kZip, "OLD.ZIP", c.wanted, path);
      EXPECT_EQ(r.exit_status, 0) << r.err;
      EXPECT_EQ(support::read_file(in_work(c.wanted)), desc);
      ::unlink(in_work(c.wanted).c_str());
    }
  }
  // With a wrong checksum an old method must fail like the others, although another program
  // unpacks it. The listing can demand OLD.ZIP alone because the loop above removed each output it
  // made.
  ZipMember broken{"FILE_ID.DIZ", desc, ZipMember::Method::kShrink};
  broken.bad_crc = true;
  support::write_file(in_work("OLD.ZIP"), archive_writers::zip_archive({broken}));
  const auto r = extract(ArchiveKind::kZip, "OLD.ZIP");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(work_files(), std::vector<std::string>{"OLD.ZIP"});
}

TEST_F(Extractor, AMissingPackagedProgramIsNamedOnce) {
  // An empty directory used as a PATH entry, so that looking up a packaged program finds nothing
  // there.
  ASSERT_EQ(::mkdir((dir_ / "empty").c_str(), 0755), 0);
  // Both members use an old method and both are asked for below, so the missing program is met
  // twice in one run. A message for each member would make two lines.
  support::write_file(in_work("OLD.ZIP"),
                      archive_writers::zip_archive({{"FILE_ID.DIZ", "d", ZipMember::Method::kShrink},
                                            {"README", "r", ZipMember::Method::kImplode}}));
  // As with the zip, both members share a method, so the need for arj arises twice.
  support::write_file(in_work("T.ARJ"), archive_writers::arj_archive({{.name = "FILE_ID.DIZ", .data = "d", .method = 7},
                                                                {.name = "README", .data = "r", .method = 7}}));
  const struct {
    std::vector<std::string> words;
    const char* program;
  } kCases[] = {{{"pkunzip", "OLD.ZIP", "file_id.diz", "readme"}, "unzip"},
                {{"arj", "e", "T.ARJ", "file_id.diz", "readme"}, "arj"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.program);
    // Our own tool directory is on PATH: its arj must not be taken for Debian's.
    const auto r = run(c.words, std::string(ROTULIX_TOOL_DIR) + ":" + (dir_ / "empty"));
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1);
    // Two members fail, yet one line is wanted; the next check makes sure that it names the
    // program the sysop has to install.
    EXPECT_EQ(line_count(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(c.program), std::string::npos) << r.err;
    EXPECT_EQ(work_files(), (std::vector<std::string>{"OLD.ZIP", "T.ARJ"}));
  }
}

TEST_F(Extractor, ArjIsHandedToDebiansArjWhenOurToolDirectoryComesFirst) {
  support::make_archive(ArchiveKind::kArj, in_work("-T.ARJ"), {{"FILE_ID.DIZ", "arj desc"}});
  // Run with a PATH that has the tool directory first, where a plain lookup of arj finds the
  // extractor again before the one in /usr/bin. The archive's name starts with a dash, so it would
  // pass for an option if it were handed on bare.
  const auto r = run({"arj", "e", "-T.ARJ", "file_id.diz"},
                     std::string(ROTULIX_TOOL_DIR) + ":/usr/bin:/bin");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(support::read_file(in_work("file_id.diz")), "arj desc");
}

TEST_F(Extractor, ArchivesNamedWithALeadingDashOrBlanksAreStillTheArchive) {
  for (const ArchiveKind kind : kAllKinds) {
    // The first name looks like an option and the second like the end of options; the second also
    // holds blanks and a quote, which a shell command put together without quoting would split.
    // The ending .x says nothing of the format, so that has to come from the command or the
    // content.
    for (const char* name : {"-o.x", "-- a b'c.x"}) {
      SCOPED_TRACE(std::string(support::kind_name(kind)) + " " + name);
      // The name doubles as the description. The output is not removed between rounds, but the two
      // names alternate, so the text expected differs from what the round before left.
      support::make_archive(kind, in_work(name), {{"FILE_ID.DIZ", name}});
      const auto r = extract(kind, name);
      EXPECT_EQ(r.exit_status, 0) << r.err;
      EXPECT_EQ(support::read_file(in_work("file_id.diz")), name);
      ::unlink(in_work(name).c_str());
    }
  }
}

// A member is written only once all of it was checked: the first 1 MiB of
// a bigger one; past the 16 MiB read limit, nothing (a bomb costs little).
TEST_F(Extractor, WritesAtMostOneMebibyteAndNothingItCouldNotCheck) {
  std::string big(3 << 20, '\0');
  // 7919 leaves 15 when divided by 26, so the letters run a, p, e, t and go through the whole
  // alphabet before repeating. A prefix taken from the wrong offset shows, unless it is off by a
  // multiple of 26.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7919 % 26));
  const std::string huge = big + big + big + big + big + big;  // 18 MiB
  support::make_archive(ArchiveKind::kArj, in_work("BIG.ARJ"), {{"FILE_ID.DIZ", big}});
  support::write_file(in_work("BIG.RAR"), archive_writers::rar5_archive({{"FILE_ID.DIZ", big}}));
  support::write_file(in_work("HUGE.RAR"), archive_writers::rar4_archive({{"FILE_ID.DIZ", huge}}));
  support::write_file(in_work("BOMB.ZIP"),
                      archive_writers::zip_archive({archive_writers::zero_bomb("FILE_ID.DIZ", 0xF0000000u)}));
  // The two bombs differ in what the header admits. BOMB.ZIP can be refused on its stated size,
  // but LYING.ZIP claims 1,000 bytes and would pass that test, so the reader also has to count
  // what really comes out.
  ZipMember lying = archive_writers::zero_bomb("FILE_ID.DIZ", 0xF0000000u);
  lying.size = 1000;  // inflates past the read limit, whatever the header says
  support::write_file(in_work("LYING.ZIP"), archive_writers::zip_archive({lying}));
  const struct {
    ArchiveKind kind;
    const char* name;
    std::optional<std::string> want;  // nullopt: refused
  } kCases[] = {{ArchiveKind::kArj, "BIG.ARJ", big.substr(0, 1 << 20)},
                {ArchiveKind::kRar5, "BIG.RAR", big.substr(0, 1 << 20)},
                {ArchiveKind::kRar4, "HUGE.RAR", std::nullopt},
                {ArchiveKind::kZip, "BOMB.ZIP", std::nullopt},
                {ArchiveKind::kZip, "LYING.ZIP", std::nullopt}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto r = extract(c.kind, c.name);
    // A bomb that was inflated to the end would take long enough to matter, so running out of time
    // counts as a failure of its own.
    EXPECT_FALSE(r.timed_out);
    if (c.want) {
      EXPECT_EQ(r.exit_status, 0) << r.err;
      // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of a mebibyte
      // each.
      EXPECT_TRUE(support::read_file(in_work("file_id.diz")) == *c.want);
    } else {
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(line_count(r.err), 1) << r.err;
      EXPECT_FALSE(support::exists(in_work("file_id.diz")));
    }
    ::unlink(in_work("file_id.diz").c_str());
  }
}

// The packaged program runs in a session of its own; an end signal sent to
// the extractor must not leave it running.
TEST_F(Extractor, AnEndSignalDuringAHandOffEndsThePackagedProgramToo) {
  // exec replaces the script's shell with sleep under the same process number. The process found
  // by the name sleep below is therefore the very one the extractor started, with no shell in
  // between.
  const std::string bin = stand_in("arj", "exec /bin/sleep 600");
  // Its CRC wrong, our own decoder's bytes fail the check: arj is tried.
  ArjMember bad{"FILE_ID.DIZ", "d"};
  bad.bad_crc = true;
  support::write_file(in_work("T.ARJ"), archive_writers::arj_archive({bad}));
  // Unlike run, start returns while the extractor is still working, so the test must collect the
  // process itself.
  const pid_t pid = start({"arj", "e", "T.ARJ", "file_id.diz"}, bin);
  ASSERT_GT(pid, 0);
  // The signal may be sent only once the hand-off is under way. Sent earlier, it would end an
  // extractor that has no child yet, and the test would pass without testing anything.
  const pid_t child = child_named(pid, "sleep");
  ASSERT_NE(child, 0) << "the stand-in arj never started";
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The extractor has to die of the signal, not catch it and exit with a status, so that whoever
  // started it can see why it ended.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  // Signal 0 sends nothing and just tells whether the process exists. If it does, it is killed
  // before the failure is noted, or the sleep would outlive the test by up to ten minutes.
  if (::kill(child, 0) == 0) {
    ::kill(child, SIGKILL);
    ADD_FAILURE() << "the stand-in arj was still running";
  }
  EXPECT_EQ(work_files(), std::vector<std::string>{"T.ARJ"});
}

// The soft limit `name` ("Max core file size") of a running process.
std::string soft_limit(pid_t pid, const std::string& name) {
  std::istringstream limits(support::read_file("/proc/" + std::to_string(pid) + "/limits"));
  std::string line;
  // Stops at the first line beginning with the name. If there is none, or the process is gone and
  // the text is empty, the last getline leaves the line empty and the function returns an empty
  // string.
  while (std::getline(limits, line) && !line.starts_with(name)) {
  }
  // What follows the name is the soft limit, then the hard one. The name must be given in full:
  // "Max cpu" would return the word "time". The min keeps substr from throwing when the line is
  // empty.
  std::istringstream fields(line.substr(std::min(line.size(), name.size())));
  std::string soft;
  fields >> soft;
  return soft;
}

// A crash (here an end signal that dumps core, arriving during a hand-off)
// leaves no core file in the archive directory, whatever limit the sysop's
// shell set: the extractor and the program it started have none. And a
// packaged reader spinning on a hostile archive cannot hang the run: it
// runs with a minute of processor time.
TEST_F(Extractor, NoCoreFileIsEverLeftAndAHandOffCannotSpinForever) {
  const std::string bin = stand_in("arj", "exec /bin/sleep 600");
  // Its CRC wrong, our own decoder's bytes fail the check: arj is tried.
  ArjMember bad{"FILE_ID.DIZ", "d"};
  bad.bad_crc = true;
  support::write_file(in_work("T.ARJ"), archive_writers::arj_archive({bad}));
  const pid_t pid = start({"arj", "e", "T.ARJ", "file_id.diz"}, bin, true);
  ASSERT_GT(pid, 0);
  const pid_t child = child_named(pid, "sleep");
  ASSERT_NE(child, 0) << "the stand-in arj never started";
  EXPECT_EQ(soft_limit(pid, "Max core file size"), "0") << "the extractor";
  EXPECT_EQ(soft_limit(child, "Max core file size"), "0") << "its hand-off";
  // Set on the reader just after its start: on a busy machine it can be
  // seen before the extractor gets to it.
  std::string cpu = soft_limit(child, "Max cpu time");
  // Polls every 10 ms for at most 500 rounds, about five seconds, then lets the check below fail
  // with the last value seen.
  for (int i = 0; i < 500 && cpu != "60"; ++i) {
    ::usleep(10'000);
    cpu = soft_limit(child, "Max cpu time");
  }
  EXPECT_EQ(cpu, "60") << "its hand-off";
  // By default SIGQUIT ends a process and dumps core, so it stands in for a crash. With a core
  // limit of 0 no file is written.
  ASSERT_EQ(::kill(pid, SIGQUIT), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT) << status;
  ::kill(child, SIGKILL);
  EXPECT_EQ(work_files(), std::vector<std::string>{"T.ARJ"});
}

// A write refused for size (the sysop's ulimit -f) is an ordinary failure:
// one line, exit 1, no file and no temporary file; a member that fits is
// still written.
TEST_F(Extractor, AFileSizeLimitIsAnOrdinaryWriteFailure) {
  // One size on each side of the limit of 1,024 bytes: 5,000 must fail, and 500 shows that the
  // limit alone does not stop the extractor.
  const struct {
    std::size_t size;
    int want;
  } kCases[] = {{5000, 1}, {500, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.size);
    const std::string desc(c.size, 'd');
    support::write_file(in_work("A.RAR"), archive_writers::rar4_archive({{"FILE_ID.DIZ", desc}}));
    // A shell sets the limit and then becomes the extractor through exec, which keeps limits.
    // After the script text, the first word is $0, the path of unrar, and the others are "$@", so
    // the command run is unrar x A.RAR file_id.diz.
    support::RunOptions o;
    o.cwd = work_;
    o.env = support::env_with_path(support::kSystemPath);
    // ulimit -f counts blocks of 512 bytes: 1,024 bytes at most.
    const auto limited = support::run_program(
        {"/bin/sh", "-c", "ulimit -f 2; exec \"$0\" \"$@\"", std::string(ROTULIX_TOOL_DIR) + "/unrar", "x", "A.RAR",
         "file_id.diz"},
        o);
    EXPECT_FALSE(limited.timed_out);
    // Going over the limit raises SIGXFSZ, which kills a process that leaves it at its default. An
    // exit status of 1 thus means that the write came back as an error and was handled.
    EXPECT_EQ(limited.exit_status, c.want) << limited.err;
    if (c.want == 0) {
      EXPECT_EQ(support::read_file(in_work("file_id.diz")), desc);
    } else {
      EXPECT_EQ(line_count(limited.err), 1) << limited.err;
      EXPECT_EQ(work_files(), std::vector<std::string>{"A.RAR"});
    }
    ::unlink(in_work("file_id.diz").c_str());
  }
}

// The output has no name until it is complete: an extractor killed at any
// point leaves either the whole description or nothing, and never a
// temporary file.
TEST_F(Extractor, KilledAtAnyPointItLeavesTheWholeFileOrNothing) {
  // Exactly 1 MiB, the most that is written of a member, so a finished run gives the whole text
  // and a shorter file can only be a partial one.
  std::string desc(1 << 20, '\0');
  for (std::size_t i = 0; i < desc.size(); ++i) desc[i] = static_cast<char>('a' + (i * 7919 % 26));
  support::write_file(in_work("BIG.RAR"), archive_writers::rar4_archive({{"FILE_ID.DIZ", desc}}));
  // Spread the kills over the whole run of one extraction.
  const auto t0 = std::chrono::steady_clock::now();
  // This full run measures the time over which the kills are spread, and shows first that the
  // extraction works when it is left alone.
  ASSERT_EQ(run({"unrar", "x", "BIG.RAR", "file_id.diz"}).exit_status, 0);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  std::uint32_t seed = 12345;
  int whole = 0;
  for (int i = 0; i < 60; ++i) {
    ::unlink(in_work("file_id.diz").c_str());
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat quickly, so they are shifted out. Adding 1 lets the
    // delay reach the measured time itself and keeps the divisor from being zero.
    const auto delay = std::chrono::microseconds((seed >> 8) % static_cast<std::uint32_t>(took.count() + 1));
    const pid_t pid = start({"unrar", "x", "BIG.RAR", "file_id.diz"}, support::kSystemPath);
    ASSERT_GT(pid, 0);
    // The process is not collected until the waitpid below, so its number cannot go to another
    // process even if it ends during the sleep. The kill then simply has no effect.
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const auto files = work_files();
    // The size is tested first, so the second entry is read only when there is one. Any other
    // listing, such as one with a temporary file, goes to the else branch and fails there.
    if (files.size() == 2 && files[1] == "file_id.diz") {
      ++whole;
      EXPECT_TRUE(support::read_file(in_work("file_id.diz")) == desc) << "a partial file after " << delay.count() << " us";
    } else {
      EXPECT_EQ(files, std::vector<std::string>{"BIG.RAR"}) << "after " << delay.count() << " us";
    }
  }
  // How many runs finish in time depends on the machine, so the count is recorded, not checked.
  RecordProperty("runs that finished before the kill", whole);
}

TEST_F(Extractor, WrongFormsAreRefusedWithOneLine) {
  // In order: no member named, a command other than x, no command letter, and a member given with
  // a folder. None of these archives exists, and a missing archive would give status 1, so the 2
  // expected below shows that the words are judged before a file is looked for.
  const std::vector<std::vector<std::string>> kCases = {
      {"pkunzip", "A.ZIP"}, {"unrar", "l", "A.RAR", "file_id.diz"}, {"arj", "A.ARJ", "file_id.diz"},
      {"pkunzip", "A.ZIP", "sub/file_id.diz"}};
  for (const auto& words : kCases) {
    SCOPED_TRACE(testing::PrintToString(words));
    const auto r = run(words);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(line_count(r.err), 1) << r.err;
  }
}

}  // namespace
