// The archives of a sysop's file area, class by class: DOS-era RAR with
// comment blocks in its headers, solid archives, old compression methods,
// uploads cut short, archives holding archives, encrypted and linking RAR 5
// members, volumes, names beyond ASCII, stale descriptions in another letter
// case. Each run either gives the member's exact bytes or refuses with one
// line and leaves nothing; where a packaged reader must do the work, the
// same archive is tried again without it, to show which reader did.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "archive_writers/arj_writer.h"
#include "archive_writers/rar_writer.h"
#include "archive_writers/zip_writer.h"
#include "support/archive_maker.h"
#include "support/extract_fixtures.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"
#include "support/tool_run.h"

namespace {

using archive_writers::ArjMember;
using archive_writers::RarMember;
using archive_writers::RarOptions;
using archive_writers::ZipMember;
using support::ArchiveKind;

// Forty bytes with DOS box-drawing characters and CR LF ends, so a conversion anywhere on the way
// changes the result.
const std::string kDesc = "\xC9\xCD\xBB Juego de naves\r\nPara dos jugadores\r\n";

// Bytes that do not compress, so that an archive cut in the middle of them
// is cut in the middle of the member.
std::string noise(std::size_t n) {
  // Takes the top byte of a 32-bit generator n times. The sequence is fixed, so an archive built
  // from it is the same on every run and a cut falls in the same place. Zero gives an empty
  // string.
  std::string s;
  for (unsigned v = 7; s.size() < n; v = v * 1103515245u + 12345u) s += static_cast<char>(v >> 24);
  return s;
}

// The version has to agree with the way the bytes were packed, so both are set here together: 29
// picks the RAR 2.9 packer and any other value the 2.0 one. In these tests tables is false just
// for a later member of a solid archive, which is unpacked with the state left by the one before
// it.
RarMember compressed(const std::string& name, const std::string& data, std::uint8_t version, bool tables = true) {
  RarMember m{name, data};
  m.packed = version == 29 ? archive_writers::rar29_literals(data, tables) : archive_writers::rar20_literals(data, tables);
  m.unpack_version = version;
  return m;
}

// Takes the member by value and returns the changed copy, as do the two helpers below. Shared
// constants stay as they were, and calls can be nested, as in solid(bad(stored29)).
RarMember solid(RarMember m) {
  m.solid = true;
  return m;
}

RarMember with_comment(RarMember m, const std::string& comment) {
  m.comment = comment;
  return m;
}

RarMember bad(RarMember m) {
  m.bad_crc = true;
  return m;
}

// One archive and what must come of it. The reason counts only when no text is wanted, and an
// empty one leaves the wording of the refusal open. The reader is independent of both: a case that
// is refused anyway may name one too.
struct Case {
  const char* what;
  std::string bytes;
  std::optional<std::string> want;  // nullopt: refused with a line holding `reason`
  std::string reason = "";
  // The packaged reader that must do it: without it on PATH the run is
  // refused with a line naming it.
  std::string reader = "";
};

// A table of cases goes through check_all, which calls check once or twice for each; a test that
// needs a PATH of its own calls check directly.
class FileArea : public support::ExtractorFixture {
 protected:
  // Writes the archive, runs the extractor and compares status, messages and directory. Both files
  // are removed at the end, so the next case can reuse the archive's name and starts with neither
  // of them there.
  void check(ArchiveKind kind, const char* archive, const Case& c, const std::string& path = support::kSystemPath) {
    support::write_file(in_work(archive), c.bytes);
    const auto r = extract(kind, archive, "file_id.diz", path);
    if (c.want) {
      EXPECT_EQ(r.exit_status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(support::read_file(in_work("file_id.diz")), *c.want);
      // The full listing shows that nothing was left beside the archive and the description, such
      // as other members or a packaged reader's working files.
      EXPECT_EQ(work_files(), (std::vector<std::string>{archive, "file_id.diz"}));
    } else {
      expect_refused(r, archive, c.reason);
    }
    ::unlink(in_work("file_id.diz").c_str());
    ::unlink(in_work(archive).c_str());
  }

  void check_all(ArchiveKind kind, const char* archive, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      check(kind, archive, c);
      // Without a named reader one run is enough: the result is pinned down, but not which program
      // gave it.
      if (c.reader.empty()) continue;
      SCOPED_TRACE("without " + c.reader);
      // The same bytes again with the reader off PATH, now expected to fail with a line naming it.
      // A RAR 2.0 case, for example, first gives the text and then has to be refused with "unar"
      // in the message. If it still succeeded, some other reader had done the work.
      check(kind, archive, {c.what, c.bytes, std::nullopt, c.reader}, path_without({c.reader}));
    }
  }
};

TEST_F(FileArea, DosEraRarWithCommentsSolidArchivesAndOldCompressionAreRead) {
  const RarMember readme{"README.TXT", "Leeme\r\n"};
  const RarMember desc{"FILE_ID.DIZ", kDesc};
  // Copies that claim version 2.9 but have no packed bytes, so they remain stored members. They
  // let a solid archive be tested apart from compression.
  RarMember stored29 = desc, readme29 = readme;
  stored29.unpack_version = readme29.unpack_version = 29;
  RarOptions main_comment;
  main_comment.comment = "Subido a La Taberna BBS";
  RarOptions solid_archive;
  solid_archive.solid = true;
  // Starts as a copy of the options with the comment, so it has both the comment and the solid
  // mark.
  RarOptions both = main_comment;
  both.solid = true;
  const std::string big = noise(70000);
  // What decides whether unar is needed is the mix of version, compression and solid mark.
  // Compressed 2.9 members are read without it, and so are stored members in a solid archive, but
  // a solid archive with compressed 2.9 members needs it. Comments in the headers must not change
  // the result; they only make the headers longer.
  check_all(ArchiveKind::kRar4, "OLD.RAR", {
      {"RAR 2.0, a comment in the main header, stored members",
       archive_writers::rar4_archive({readme, desc}, main_comment), kDesc},
      {"RAR 2.0, comments in the file headers, stored members",
       archive_writers::rar4_archive({with_comment(readme, "docs"), with_comment(desc, "la descripcion")}), kDesc},
      {"RAR 2.0 compression with comments in every header",
       archive_writers::rar4_archive({with_comment(compressed("README.TXT", "Leeme", 20), "c"),
                                      with_comment(compressed("FILE_ID.DIZ", kDesc, 20), "c")},
                                     main_comment),
       kDesc, "", "unar"},
      {"RAR 2.0 compression", archive_writers::rar4_archive({compressed("FILE_ID.DIZ", kDesc, 20)}), kDesc, "", "unar"},
      {"RAR 2.9 compression, which libarchive reads",
       archive_writers::rar4_archive({compressed("GAME.EXE", big, 29), compressed("FILE_ID.DIZ", kDesc, 29)}), kDesc},
      {"solid RAR 2.9, stored members, the description last",
       archive_writers::rar4_archive({readme29, solid(RarMember{"GAME.EXE", big, RarMember::Kind::kFile}),
                                      solid(stored29)},
                                     solid_archive),
       kDesc},
      {"solid RAR 2.9, compressed members, the description last",
       archive_writers::rar4_archive({compressed("GAME.EXE", big, 29),
                                      solid(compressed("FILE_ID.DIZ", kDesc, 29, false))},
                                     solid_archive),
       kDesc, "", "unar"},
      {"solid RAR 2.0 with a main comment, compressed",
       archive_writers::rar4_archive({compressed("README.TXT", "Leeme", 20),
                                      solid(compressed("FILE_ID.DIZ", kDesc, 20, false))},
                                     both),
       kDesc, "", "unar"},
      {"RAR 1.5 compression that unar cannot decode",
       [] {
         RarMember m{"FILE_ID.DIZ", kDesc};
         // Noise marked as RAR 1.5 data, not a real packed stream. The packaged reader is tried
         // and fails, and the refusal must then name the method instead of passing on whatever
         // came out.
         m.packed = noise(40);
         m.unpack_version = 15;
         return archive_writers::rar4_archive({m});
       }(),
       std::nullopt, "RAR 1.5 compression", "unar"},
      {"RAR 2.0 compression, CRC wrong", archive_writers::rar4_archive({bad(compressed("FILE_ID.DIZ", kDesc, 20))}),
       std::nullopt, "CRC error", "unar"},
      {"RAR 2.9 compression, CRC wrong: neither libarchive nor unar gives it",
       archive_writers::rar4_archive({bad(compressed("FILE_ID.DIZ", kDesc, 29))}), std::nullopt, "CRC error"},
      {"solid RAR 2.9, stored, CRC wrong",
       archive_writers::rar4_archive({readme29, solid(bad(stored29))}, solid_archive), std::nullopt, "CRC error"},
  });
}

TEST_F(FileArea, UploadsCutShortGiveTheMembersWhollyBeforeTheCut) {
  // Large beside the 40 bytes of the description and not compressible, so the middle of each
  // archive below falls inside this member, whichever of the two comes first.
  const std::string big = noise(60000);
  support::make_archive(ArchiveKind::kArj, dir_ / "whole.arj", {{"FILE_ID.DIZ", kDesc}, {"GAME.EXE", big}});
  const std::string arj = support::read_file(dir_ / "whole.arj");
  // Packed with an old method, so that even a description lying whole before the cut needs a
  // packaged reader. The cut also takes the central directory, which leaves the local headers as
  // the way to find members.
  ZipMember shrunk{"FILE_ID.DIZ", kDesc, ZipMember::Method::kShrink};
  const std::string zip = archive_writers::zip_archive({shrunk, {"GAME.EXE", big}});
  // The same two members the other way round: now the half that is kept ends before the
  // description begins, and nothing can be given.
  const std::string zip_desc_last = archive_writers::zip_archive({{"GAME.EXE", big}, shrunk});
  const std::string cut_arj = arj.substr(0, arj.size() / 2);
  check_all(ArchiveKind::kArj, "CUT.ARJ", {
      {"ARJ cut in the member after the description", cut_arj, kDesc},
      {"ARJ cut in the description", arj.substr(0, 80), std::nullopt, "truncated"},
  });
  // The description lies wholly before the cut: our own decoder reads it,
  // with or without the packaged readers on PATH.
  check(ArchiveKind::kArj, "CUT.ARJ", {"cut ARJ, arj missing", cut_arj, kDesc}, path_without({"arj"}));
  check(ArchiveKind::kArj, "CUT.ARJ", {"cut ARJ, arj and 7zz missing", cut_arj, kDesc},
        path_without({"arj", "7zz"}));
  check_all(ArchiveKind::kZip, "CUT.ZIP", {
      {"shrink zip cut in the member after the description", zip.substr(0, zip.size() / 2), kDesc, "", "7zz"},
      {"shrink zip cut before the description", zip_desc_last.substr(0, zip_desc_last.size() / 2), std::nullopt},
      {"reduce, which no reader here decodes",
       archive_writers::zip_archive({{"FILE_ID.DIZ", kDesc, ZipMember::Method::kReduce}}), std::nullopt, "reduce"},
  });
}

// ARJ needs no packaged reader: uploads packed by arj with each method, the
// description one of two members, plain or behind a self-extractor's
// program, are read with neither arj nor 7zz on PATH.
TEST_F(FileArea, ArjUploadsOfEveryMethodNeedNoPackagedReader) {
  // Eight near repeats of the same lines, 424 bytes in all. A short text without repeats might be
  // stored as it is, and then no decoder would be tested.
  std::string desc;
  for (int i = 0; i < 8; ++i) desc += kDesc + "\xB3 Nivel " + std::to_string(i) + " \xB3\r\n";
  support::ScratchDir stage;
  support::write_file(stage / "FILE_ID.DIZ", desc);
  // A run of equal bytes followed by noise, so the member in front of the description has both a
  // part that packs well and one that does not.
  support::write_file(stage / "GAME.EXE", std::string(3000, 'G') + noise(30000));
  support::RunOptions o;
  o.cwd = stage.path();
  o.env = support::env_with_path("/usr/bin:/bin");
  for (int method = 1; method <= 4; ++method) {
    SCOPED_TRACE("-m" + std::to_string(method));
    // The command a adds to an archive that exists, so each method gets a file of its own;
    // otherwise the later ones would work on the first method's archive.
    const std::string made = stage / ("M" + std::to_string(method) + ".ARJ");
    // GAME.EXE is named first, so the reader has to step over a packed member to get to the
    // description.
    ASSERT_EQ(support::run_program({"/usr/bin/arj", "a", "-+", "-y", "-i", "-m" + std::to_string(method), made,
                                    "GAME.EXE", "FILE_ID.DIZ"}, o).exit_status, 0);
    const std::string arj = support::read_file(made);
    // If the text could be found as it is in the archive, arj would have stored it and the checks
    // below would say nothing about decoding this method.
    ASSERT_EQ(arj.find(desc), std::string::npos) << "arj stored the description";
    check(ArchiveKind::kArj, "UP.ARJ", {"plain", arj, desc}, path_without({"arj", "7zz"}));
    // The very same archive with a DOS program in front, so a failure here and not in the plain
    // case points to finding the start and not to decoding.
    check(ArchiveKind::kArj, "UP.EXE", {"self-extractor", support::dos_program(4096, "") + arj, desc},
          path_without({"arj", "7zz"}));
  }
}

TEST_F(FileArea, TheFormatIsTheArchivesOwnNeverOneFoundInsideIt) {
  // The description in each inner archive has a text of its own, so a wrong pick shows which
  // archive it was taken from.
  const std::string inner_zip = archive_writers::zip_archive({{"FILE_ID.DIZ", "inner zip's\r\n"}});
  const std::string inner_rar = archive_writers::rar4_archive({{"FILE_ID.DIZ", "inner rar's\r\n"}});
  const std::string rar_with_zip = archive_writers::rar4_archive({{"README.TXT", "r"}, {"INNER.ZIP", inner_zip}});
  const std::string zip_with_zip =
      archive_writers::zip_archive({{"FILE_ID.DIZ", kDesc}, {"INNER.ZIP", inner_zip}, {"GAME.EXE", noise(9000)}});
  const std::string zip_with_zip_only =
      archive_writers::zip_archive({{"README.TXT", "r"}, {"INNER.ZIP", inner_zip}, {"GAME.EXE", noise(9000)}});
  // Keeps everything up to 40 bytes past the inner archive. The outer zip loses its central
  // directory while the inner one is complete close to the end, where a zip reader looks first, so
  // a careless one would open the inner zip. The part has to occur in the whole byte for byte,
  // which calls for a stored member.
  const auto cut_after = [](const std::string& whole, const std::string& part) {
    return whole.substr(0, whole.find(part) + part.size() + 40);
  };
  // These archives go inside the self-extractor's program. They are complete and hold the wanted
  // name, so stopping at the first signature found would give the stub's text.
  const std::string decoy_rar = archive_writers::rar4_archive({{"FILE_ID.DIZ", "the stub's\r\n"}});
  const std::string decoy_arj = archive_writers::arj_archive({{"FILE_ID.DIZ", "the stub's\r\n"}});
  // An archive inside another does not count, even when it holds the only description. Bytes in
  // front of the archive are accepted when they are a DOS program, not when they are mere text,
  // though the RAR behind the text is whole. When the format is another one, the refusal names it.
  check_all(ArchiveKind::kRar4, "A.RAR", {
      {"a RAR holding a zip that holds a description", rar_with_zip, std::nullopt, "no such member"},
      {"a zip holding a RAR", archive_writers::zip_archive({{"INNER.RAR", inner_rar}}), std::nullopt,
       "not a RAR archive: it is a zip archive"},
      {"a self-extractor whose program holds a RAR of its own",
       support::dos_program(4096, decoy_rar) + archive_writers::rar4_archive({{"FILE_ID.DIZ", kDesc}}), kDesc},
      {"a RAR behind text that is no program", "Subido por el sysop\r\n" + inner_rar, std::nullopt,
       "not a RAR archive"},
  });
  check_all(ArchiveKind::kZip, "A.ZIP", {
      {"a RAR holding a zip", rar_with_zip, std::nullopt, "not a zip archive: it is a RAR archive"},
      {"a zip cut short after a zip it holds", cut_after(zip_with_zip, inner_zip), kDesc},
      {"a zip cut short after a zip it holds, and none of its own", cut_after(zip_with_zip_only, inner_zip),
       std::nullopt},
  });
  check_all(ArchiveKind::kArj, "A.ARJ", {
      {"a self-extractor whose program holds an ARJ of its own",
       support::dos_program(2560, decoy_arj) + archive_writers::arj_archive({{"FILE_ID.DIZ", kDesc}}), kDesc},
      {"a zip named .ARJ", inner_zip, std::nullopt, "not an ARJ archive: it is a zip archive"},
  });
}

TEST_F(FileArea, EncryptedUncheckedOrLinkingRar5MembersAreNeverWritten) {
  const RarMember desc{"FILE_ID.DIZ", kDesc};
  // Four copies of the plain member, each changed in one respect, apart from the one that is both
  // encrypted and hashed. Encryption has to be reported as such, whichever checksum is used, and
  // not as a wrong checksum.
  RarMember encrypted = desc, encrypted_hashed = desc, hashed = desc, unchecked = desc;
  encrypted.encrypted = encrypted_hashed.encrypted = true;
  encrypted_hashed.check = hashed.check = RarMember::Check::kBlake2sp;
  unchecked.check = RarMember::Check::kNone;
  // Filled up to exactly 1,500 bytes: 40 of text and 1,460 of noise. The fixed text must stay
  // shorter than that, since the subtraction is unsigned.
  const std::string long_desc = kDesc + noise(1500 - kDesc.size());
  RarMember long_hashed{"FILE_ID.DIZ", long_desc};
  long_hashed.check = RarMember::Check::kBlake2sp;
  // With the headers encrypted not even the names can be read. The answer must be that the archive
  // is encrypted, not that it has no such member.
  RarOptions hidden;
  hidden.encrypted_headers = true;
  // For a file copy or a hard link the second field is the name of the member referred to, not
  // content. A copy is resolved to the earlier member and gives its bytes; a hard link is refused
  // although its target is in the archive. A member without a checksum is refused as well, because
  // its bytes could not be checked.
  check_all(ArchiveKind::kRar5, "A.RAR", {
      {"encrypted, checked by CRC32", archive_writers::rar5_archive({encrypted}), std::nullopt, "encrypted"},
      {"encrypted, checked by BLAKE2sp", archive_writers::rar5_archive({encrypted_hashed}), std::nullopt, "encrypted"},
      {"encrypted headers", archive_writers::rar5_archive({desc}, hidden), std::nullopt, "encrypted"},
      {"checked by BLAKE2sp", archive_writers::rar5_archive({hashed}), kDesc},
      {"BLAKE2sp wrong", archive_writers::rar5_archive({bad(hashed)}), std::nullopt, "BLAKE2sp"},
      // Beyond 64 bytes every leaf of the hash has data: 1,500 bytes go
      // round all eight almost three times.
      {"checked by BLAKE2sp, 1,500 bytes", archive_writers::rar5_archive({long_hashed}), long_desc},
      {"BLAKE2sp wrong, 1,500 bytes", archive_writers::rar5_archive({bad(long_hashed)}), std::nullopt, "BLAKE2sp"},
      {"no checksum at all", archive_writers::rar5_archive({unchecked}), std::nullopt, "checksum"},
      {"a copy of an earlier member, resolved to it",
       archive_writers::rar5_archive({{"DOCS/FILE_ID.DIZ", kDesc}, {"FILE_ID.DIZ", "DOCS/FILE_ID.DIZ", RarMember::Kind::kFileCopy}}),
       kDesc},
      {"a copy of a member the archive does not hold",
       archive_writers::rar5_archive({{"FILE_ID.DIZ", "GONE.DIZ", RarMember::Kind::kFileCopy}}), std::nullopt,
       "reference"},
      {"a hard link to a member named beyond ASCII",
       archive_writers::rar5_archive({{"M\xC3\xBAsica.diz", kDesc}, {"FILE_ID.DIZ", "M\xC3\xBAsica.diz", RarMember::Kind::kHardLink}}),
       std::nullopt, "regular file"},
  });
  RarMember encrypted4 = desc;
  encrypted4.encrypted = true;
  check_all(ArchiveKind::kRar4, "A.RAR", {
      {"RAR 4, encrypted", archive_writers::rar4_archive({encrypted4}), std::nullopt, "encrypted"},
      {"RAR 4, encrypted headers", archive_writers::rar4_archive({desc}, hidden), std::nullopt, "encrypted"},
  });
}

TEST_F(FileArea, OfAFileKeptInSeveralRar5VersionsTheCurrentOneIsRead) {
  // Sets a version number on a member that keeps the plain name. The current one below leaves the
  // number unset, and that is the sole difference a reader can go by.
  const auto version = [](const std::string& data, std::uint64_t n) {
    RarMember m{"FILE_ID.DIZ", data};
    m.file_version = n;
    return m;
  };
  const RarMember current{"FILE_ID.DIZ", kDesc};
  // Older versions do not count as matches at all, so two usual rules give way: the first
  // duplicate does not win when it is an old version, and an old version at top level does not
  // beat the current one in a folder. If only old ones are there, the member is missing.
  check_all(ArchiveKind::kRar5, "A.RAR", {
      {"older versions first", archive_writers::rar5_archive({version("Primera\r\n", 2), version("Segunda\r\n", 1), current}),
       kDesc},
      {"older versions after", archive_writers::rar5_archive({current, version("Primera\r\n", 1)}), kDesc},
      {"an older version at the top, the current one in a folder",
       archive_writers::rar5_archive({version("Primera\r\n", 1), {"DOCS/FILE_ID.DIZ", kDesc}}), kDesc},
      {"older versions only", archive_writers::rar5_archive({version("Primera\r\n", 1)}), std::nullopt,
       "no such member"},
  });
}

TEST_F(FileArea, OnlyMembersWhollyInsideTheVolumeNamedAreRead) {
  RarOptions volume;
  volume.volume = true;
  // Both hold the same text under the wanted name, and just the marks set below say that a part
  // lies in another volume.
  RarMember from{"FILE_ID.DIZ", kDesc}, into{"FILE_ID.DIZ", kDesc};
  from.continued_from = true;
  into.continued_in = true;
  const RarMember tail{"GAME.EXE", noise(3000)};
  // The same three cases run in both RAR formats, with the volume mark set on the archive in each.
  for (const bool five : {false, true}) {
    SCOPED_TRACE(five ? "RAR 5" : "RAR 4");
    const auto rar = [&](const std::vector<RarMember>& m) {
      return five ? archive_writers::rar5_archive(m, volume) : archive_writers::rar4_archive(m, volume);
    };
    // In the first case a whole description is followed by a split member of the same name, and
    // the whole one must be given. In the other two the split member is the only candidate, and
    // the refusal has to say why.
    check_all(five ? ArchiveKind::kRar5 : ArchiveKind::kRar4, "SET.R00", {
        {"wholly inside", rar({{"FILE_ID.DIZ", kDesc}, into}), kDesc},
        {"begun in the volume before", rar({from, tail}), std::nullopt, "spans volumes"},
        {"going on in the next volume", rar({into}), std::nullopt, "spans volumes"},
    });
  }
  ArjMember arj_from{"FILE_ID.DIZ", kDesc}, arj_into{"FILE_ID.DIZ", kDesc};
  // ARJ keeps these marks as bits of a single flags byte: 0x08 for a member continued from the
  // volume before, 0x04 for one that goes on in the next.
  arj_from.flags = 0x08;
  arj_into.flags = 0x04;
  check_all(ArchiveKind::kArj, "SET.ARJ", {
      {"ARJ, continued from the volume before", archive_writers::arj_archive({arj_from}), std::nullopt, "spans volumes"},
      {"ARJ, going on in the next volume", archive_writers::arj_archive({arj_into}), std::nullopt, "spans volumes"},
  });
}

TEST_F(FileArea, NamesBeyondAsciiMatchByTheirBytesOrTheirUtf8Name) {
  ZipMember utf8_folder{"M\xC3\xBAsica/FILE_ID.DIZ", kDesc};
  utf8_folder.utf8 = true;
  // The literal is split because a hex escape takes in as many hex digits as follow it: without
  // the break, the a of "and" would be read as part of \x91.
  ZipMember utf8_other{"\xC3\x91" "and\xC3\xBA.TXT", "otro"};
  utf8_other.utf8 = true;
  // The older name has the accented letter as one DOS byte and the Unicode name has it as two
  // bytes of UTF-8. The last part is plain ASCII in both, so either form finds the member.
  RarMember dos_and_unicode{"M\xA3SICA/FILE_ID.DIZ", kDesc};
  dos_and_unicode.unicode_name = "M\xC3\xBAsica/FILE_ID.DIZ";
  RarMember only_unicode_says_it{"FILE_I~1.DIZ", kDesc};  // the DOS name RAR made of it
  // The DOS name does not match what is asked for, so this member is found only if the Unicode
  // name is compared too, and without regard to letter case.
  only_unicode_says_it.unicode_name = "File_Id.Diz";
  check_all(ArchiveKind::kZip, "A.ZIP", {
      {"zip, the description in a folder named in UTF-8", archive_writers::zip_archive({utf8_folder}), kDesc},
      {"zip, a UTF-8 name before the description",
       archive_writers::zip_archive({utf8_other, {"FILE_ID.DIZ", kDesc}}), kDesc},
  });
  check_all(ArchiveKind::kRar4, "A.RAR", {
      {"RAR 4, a folder named in the DOS code page and in Unicode", archive_writers::rar4_archive({dos_and_unicode}),
       kDesc},
      {"RAR 4, a name that only its Unicode form gives", archive_writers::rar4_archive({only_unicode_says_it}), kDesc},
  });
  check_all(ArchiveKind::kRar5, "A.RAR", {
      {"RAR 5, a folder named in UTF-8", archive_writers::rar5_archive({{"M\xC3\xBAsica/FILE_ID.DIZ", kDesc}}), kDesc},
  });
}

// What the dispatch relies on: after a call for an archive without the
// member there is no file of that name in any letter case, a link under
// such a name is gone (its target untouched), and a folder is left alone.
TEST_F(FileArea, StaleFilesOfTheNameInAnyLetterCaseGoFirst) {
  // Each format has two archives, one without the description and one with it, because stale files
  // have to go whether or not a new one takes their place.
  const struct {
    ArchiveKind kind;
    const char* archive;
    std::string without, with;
  } kCases[] = {
      {ArchiveKind::kZip, "A.ZIP", archive_writers::zip_archive({{"README", "r"}}),
       archive_writers::zip_archive({{"FILE_ID.DIZ", kDesc}})},
      {ArchiveKind::kRar4, "A.RAR", archive_writers::rar4_archive({{"README", "r"}}),
       archive_writers::rar4_archive({{"FILE_ID.DIZ", kDesc}})},
      {ArchiveKind::kArj, "A.ARJ", archive_writers::arj_archive({{"README", "r"}}),
       archive_writers::arj_archive({{"FILE_ID.DIZ", kDesc}})},
  };
  for (const auto& c : kCases) {
    for (const bool holds_it : {false, true}) {
      SCOPED_TRACE(std::string(c.archive) + (holds_it ? " holding the description" : " without it"));
      support::write_file(in_work(c.archive), holds_it ? c.with : c.without);
      // Four spellings of one name stand side by side: two plain files, a link and a folder. This
      // needs a file system that tells letter case apart.
      support::write_file(in_work("FILE_ID.DIZ"), "the sysop's stray file");
      support::write_file(in_work("File_Id.Diz"), "another");
      // Making a link fails if the name is taken, so from the second round on this assertion also
      // depends on the run before having removed its link.
      ASSERT_EQ(::symlink(secret_.c_str(), in_work("file_ID.diz").c_str()), 0);
      ASSERT_EQ(::mkdir(in_work("FiLe_Id.DiZ").c_str(), 0755), 0);
      const auto r = extract(c.kind, c.archive);
      if (holds_it) {
        EXPECT_EQ(r.exit_status, 0) << r.err;
        // The folder has the wanted name in other letters, yet it is neither removed nor in the
        // way of the new file. The names are listed in byte order, which puts capitals before
        // small letters.
        EXPECT_EQ(work_files(), (std::vector<std::string>{c.archive, "FiLe_Id.DiZ", "file_id.diz"}));
        EXPECT_EQ(support::read_file(in_work("file_id.diz")), kDesc);
      } else {
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(work_files(), (std::vector<std::string>{c.archive, "FiLe_Id.DiZ"}));
      }
      // Removing the link must not touch what it points to, and the new description must not be
      // written through it.
      EXPECT_EQ(support::read_file(secret_), "secret\n");
      ::unlink(in_work("file_id.diz").c_str());
      ::rmdir(in_work("FiLe_Id.DiZ").c_str());
      ::unlink(in_work(c.archive).c_str());
    }
  }
}

}  // namespace
