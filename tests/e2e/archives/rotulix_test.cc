// Whole runs of build/rotulix over real archives, with COMSPEC unset so that
// /bin/sh runs the shipped list command and extractors: standard input holds
// the reply (the directory, then CR LF), standard output is redirected, and
// the bytes of listabbs.txt are checked, with what is left in the directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/archive_maker.h"
#include "archive_writers/arj_writer.h"
#include "archive_writers/rar_writer.h"
#include "support/tool_run.h"
#include "archive_writers/zip_writer.h"

namespace {

using support::ArchiveKind;
using archive_writers::RarMember;
using archive_writers::ZipMember;

// The leading space is the one that parts the archive's name from its text. A line with a real
// description also has a space before its CR LF, and this one has none, so the two kinds of line
// are not interchangeable in the expected listings.
const std::string kNone = " Sin descripci\xA2n";

support::RunResult run_rotulix(const std::string& exe, const std::string& dir) {
  support::RunOptions o;
  o.env = support::env_with_path("/usr/bin:/bin");
  o.input = dir + "\r\n";
  // Callers assert timed_out before they look at the listing, so a run that hangs fails there and
  // not as a puzzling difference in bytes.
  o.deadline = std::chrono::seconds(60);
  return support::run_program({exe}, o);
}

// Each test gets a fresh scratch directory holding an empty file area and, beside it and not in
// it, a secret file. Anything written one level above the area therefore shows up in dir_.
class RotulixRun : public testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test's body from running, so no test works on an area
    // that does not exist.
    ASSERT_EQ(::mkdir(area_.c_str(), 0755), 0);
    support::write_file(secret_, "SECRET PASSWORDS\r\n");
  }
  std::string at(const std::string& name) const { return area_ + "/" + name; }
  std::string listing() const { return support::read_file(at("listabbs.txt")); }

  // Must stay declared first: area_ and secret_ are built from it, and members are initialised in
  // the order of their declaration.
  support::ScratchDir dir_;
  std::string area_ = dir_ / "files";
  std::string secret_ = dir_ / "secret.txt";
};

TEST_F(RotulixRun, ListsDescriptionsOfEveryKindWhateverTheirCaseAndPlace) {
  // The frame characters and line ends must not reach the listing: these four lines come out as
  // "Galaxia Juego de naves ", the words joined by single spaces.
  const std::string art = "\xC9\xCD\xCD\xBB\r\n\xBA Galaxia \xBA\r\n\xC8\xCD\xCD\xBC\r\nJuego de naves\r\n";
  support::make_archive(ArchiveKind::kZip, at("GALAXIA.ZIP"), {{"GALAXIA.EXE", "MZ"}, {"FILE_ID.DIZ", art}});
  // The space, ampersand and quotes in this name mean something to a shell, so it is listed
  // properly only if it reaches the extractor as one unaltered word.
  support::make_archive(ArchiveKind::kZip, at("Canon & 'Cia'.zip"), {{"docs/File_Id.Diz", "Ca\xA4\xA2n\r\n"}});
  support::make_archive(ArchiveKind::kZip, at("SINDESC.ZIP"), {{"LEEME.TXT", "hola"}});
  // Two spaces inside a line, and a line end followed by an indent, each shrink to one space.
  support::make_archive(ArchiveKind::kArj, at("UTILES.ARJ"), {{"file_id.diz", "Utilidades  BBS\r\n  varias\r\n"}});
  support::make_archive(ArchiveKind::kRar4, at("MUSICA.RAR"), {{"MUSICA/File_Id.Diz", "M\xA3sica MOD\r\n"}});
  support::make_archive(ArchiveKind::kRar5, at("textos.rar"), {{"FILE_ID.DIZ", "\xB0\xB1 Textos \xB2\r\n"}});
  support::write_file(at("LEEME.TXT"), "not an archive");
  const auto r = run_rotulix(ROTULIX_BINARY, area_);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  // Names are in byte order, capitals before small letters, which puts textos.rar after
  // UTILES.ARJ. LEEME.TXT is no archive and gets no line.
  EXPECT_EQ(listing(),
            "Canon & 'Cia'.zip Ca\xA4\xA2n \r\n"
            "GALAXIA.ZIP Galaxia Juego de naves \r\n"
            "MUSICA.RAR M\xA3sica MOD \r\n"
            "SINDESC.ZIP" + kNone + "\r\n"
            "UTILES.ARJ Utilidades BBS varias \r\n"
            "textos.rar Textos \r\n");
  // Besides listabbs.txt the run adds nothing: no extracted description or temporary file stays
  // behind, and LEEME.TXT is still there.
  EXPECT_EQ(support::list_dir(area_),
            (std::vector<std::string>{"Canon & 'Cia'.zip", "GALAXIA.ZIP", "LEEME.TXT", "MUSICA.RAR",
                                      "SINDESC.ZIP", "UTILES.ARJ", "listabbs.txt", "textos.rar"}));
}

TEST_F(RotulixRun, ListsARar5DescriptionCheckedByBlake2spAlone) {
  // Longer than one 64-byte block, so that more than one leaf of the hash
  // has data.
  RarMember desc{"FILE_ID.DIZ", "Coleccion de textos de la BBS\r\n"
                                "Revistas, manuales y guias de juegos\r\n"
                                "Actualizado cada semana por el sysop\r\n"};
  // The text is 107 bytes long: the first leaf hashes bytes 0 to 63 and the second the other 43. A
  // reader that fed everything to one leaf would get another hash and refuse the member.
  desc.check = RarMember::Check::kBlake2sp;
  support::write_file(at("TEXTOS.RAR"), archive_writers::rar5_archive({desc}));
  const auto r = run_rotulix(ROTULIX_BINARY, area_);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(listing(),
            "TEXTOS.RAR Coleccion de textos de la BBS Revistas, manuales y guias de juegos "
            "Actualizado cada semana por el sysop \r\n");
}

TEST_F(RotulixRun, HostileOrDamagedArchivesNeverPublishALinkNorWriteOutside) {
  // For a link member the data is the link's target. If the link were extracted and followed, the
  // listing would show the secret file's text in place of kNone.
  ZipMember link{"FILE_ID.DIZ", secret_};
  link.symlink = true;
  ZipMember bad_crc{"FILE_ID.DIZ", "Corrupt description\r\n"};
  bad_crc.bad_crc = true;
  RarMember rar_link{"FILE_ID.DIZ", secret_, RarMember::Kind::kSymlink};
  RarMember rar_bad{"FILE_ID.DIZ", "Corrupt description\r\n"};
  rar_bad.bad_crc = true;
  // The description fills nearly the whole archive, so half the file ends inside its data. It must
  // be refused whole, not listed as far as it goes.
  std::string whole = archive_writers::zip_archive({{"FILE_ID.DIZ", "Cut description " + std::string(4000, 'q')}});
  support::write_file(at("A_LINK.ZIP"), archive_writers::zip_archive({link}));
  support::write_file(at("B_LINK.RAR"), archive_writers::rar5_archive({rar_link}));
  support::write_file(at("C_LINK.ARJ"), archive_writers::arj_archive({{"FILE_ID.DIZ", secret_, 6}}));
  // A path in the member's name is no reason to refuse it: this one and the absolute one below are
  // listed, but the description may only be written in the area, under its base name.
  support::write_file(at("D_UP.ZIP"), archive_writers::zip_archive({{"../FILE_ID.DIZ", "Up one\r\n"}}));
  support::write_file(at("E_ABS.RAR"), archive_writers::rar4_archive({{"/FILE_ID.DIZ", "Absolute\r\n"}}));
  support::write_file(at("F_CUT.ZIP"), whole.substr(0, whole.size() / 2));
  support::write_file(at("G_CRC.ZIP"), archive_writers::zip_archive({bad_crc}));
  support::write_file(at("H_CRC.RAR"), archive_writers::rar4_archive({rar_bad}));
  // Two members match when case is ignored; the expected listing fixes that the first one wins.
  support::write_file(at("I_DUP.ZIP"), archive_writers::zip_archive({{"FILE_ID.DIZ", "First\r\n"}, {"file_id.diz", "Second\r\n"}}));
  support::write_file(at("J_NONE.ARJ"), archive_writers::arj_archive({{"README", "no description"}}));
  support::write_file(at("K_JUNK.RAR"), "not a rar archive at all");
  // A link left in the directory under the description's name is removed,
  // never read through.
  ASSERT_EQ(::symlink(secret_.c_str(), at("file_id.diz").c_str()), 0);
  const auto r = run_rotulix(ROTULIX_BINARY, area_);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(listing(),
            "A_LINK.ZIP" + kNone + "\r\n" +
            "B_LINK.RAR" + kNone + "\r\n" +
            "C_LINK.ARJ" + kNone + "\r\n" +
            "D_UP.ZIP Up one \r\n" +
            "E_ABS.RAR Absolute \r\n" +
            "F_CUT.ZIP" + kNone + "\r\n" +
            "G_CRC.ZIP" + kNone + "\r\n" +
            "H_CRC.RAR" + kNone + "\r\n" +
            "I_DUP.ZIP First \r\n" +
            "J_NONE.ARJ" + kNone + "\r\n" +
            "K_JUNK.RAR" + kNone + "\r\n");
  // A member written to its stored path, ../FILE_ID.DIZ, would land here beside the secret.
  EXPECT_EQ(support::list_dir(dir_.path()), (std::vector<std::string>{"files", "secret.txt"}));
  EXPECT_EQ(support::list_dir(area_).size(), 12u);  // the archives and listabbs.txt
  EXPECT_FALSE(support::exists(at("file_id.diz")));
  EXPECT_FALSE(support::exists("/FILE_ID.DIZ"));
}

TEST_F(RotulixRun, OldZipMethodsAreListedThroughUnzip) {
  ZipMember shrunk{"FILE_ID.DIZ", "Shrunk in 1989\r\n"};
  shrunk.method = ZipMember::Method::kShrink;
  // Joins an old method with a folder and a lower-case name, so the search for the description is
  // tested along with the unpacking.
  ZipMember imploded{"DOC/file_id.diz", "Imploded in 1991\r\n"};
  imploded.method = ZipMember::Method::kImplode;
  support::write_file(at("OLD1.ZIP"), archive_writers::zip_archive({shrunk}));
  support::write_file(at("OLD2.ZIP"), archive_writers::zip_archive({imploded}));
  const auto r = run_rotulix(ROTULIX_BINARY, area_);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(listing(), "OLD1.ZIP Shrunk in 1989 \r\nOLD2.ZIP Imploded in 1991 \r\n");
}

// What a BBS file area of the 1990s holds: RAR 2.0 with comment blocks in
// its headers and its own compression, solid archives with the description
// last, uploads cut short, and a stray description left by the sysop in
// another letter case, which must not become the first archive's.
TEST_F(RotulixRun, ListsDosEraRarSolidArchivesAndUploadsCutShort) {
  using archive_writers::RarOptions;
  // Repeatable noise: the seed is fixed and unsigned overflow wraps, so each run gets the same
  // 50000 bytes. The top byte is taken because the low bits of such a generator repeat quickly.
  // From v = 3 the first bytes are 0x00 and 0xC5. Noise hardly compresses, which the cut archives
  // below rely on.
  const std::string big = [] {
    std::string s;
    for (unsigned v = 3; s.size() < 50000; v = v * 1103515245u + 12345u) s += static_cast<char>(v >> 24);
    return s;
  }();
  // The version must match the packed stream, since it tells the reader which decoder to use. With
  // tables false the stream brings no code tables of its own and relies on those of the member
  // before it in a solid archive.
  const auto compressed = [](const std::string& name, const std::string& data, std::uint8_t version, bool tables) {
    RarMember m{name, data};
    m.packed = version == 29 ? archive_writers::rar29_literals(data, tables) : archive_writers::rar20_literals(data, tables);
    m.unpack_version = version;
    return m;
  };
  RarMember old_desc = compressed("FILE_ID.DIZ", "Juego de 1995\r\n", 20, true);
  old_desc.comment = "comentario";
  RarOptions commented;
  commented.comment = "Subido a La Taberna BBS";
  RarOptions solid;
  solid.solid = true;
  // Can be decoded only after JUEGO.EXE, whose tables it reuses: a reader that skips straight to
  // the description fails here.
  RarMember solid_desc = compressed("FILE_ID.DIZ", "Archivo s\xA2lido\r\n", 29, false);
  solid_desc.solid = true;
  // The opposite case: a stored member marked solid needs nothing from the one before it.
  RarMember stored_desc{"FILE_ID.DIZ", "S\xA2lido sin comprimir\r\n"};
  stored_desc.solid = true;
  stored_desc.unpack_version = 29;
  support::make_archive(ArchiveKind::kZip, at("A_STRAY.ZIP"), {{"LEEME.TXT", "hola"}});
  // A_STRAY.ZIP sorts first and has no description, so a stray file not cleared before the first
  // extraction would be listed as its own.
  support::write_file(at("File_Id.Diz"), "The sysop's stray description\r\n");
  support::write_file(at("B_OLD.RAR"), archive_writers::rar4_archive({{"JUEGO.EXE", "MZ"}, old_desc}, commented));
  support::write_file(at("C_SOLID.RAR"),
                      archive_writers::rar4_archive({compressed("JUEGO.EXE", big, 29, true), solid_desc}, solid));
  support::write_file(at("D_SOLID.RAR"), archive_writers::rar4_archive({{"JUEGO.EXE", big}, stored_desc}, solid));
  // Made outside the area so that the whole archive is not listed too. The description comes first
  // and the noise after it fills most of the file, so the half kept holds the description
  // complete.
  support::make_archive(ArchiveKind::kArj, dir_ / "whole.arj", {{"FILE_ID.DIZ", "Subida cortada\r\n"}, {"JUEGO.EXE", big}});
  const std::string arj = support::read_file(dir_ / "whole.arj");
  support::write_file(at("E_CUT.ARJ"), arj.substr(0, arj.size() / 2));
  const std::string zip = archive_writers::zip_archive(
      {{"FILE_ID.DIZ", "Zip de 1990 cortado\r\n", ZipMember::Method::kShrink}, {"JUEGO.EXE", big}});
  // The cut removes the central directory, which a ZIP keeps at its end, so the description has to
  // be found through the local header at the front. Unlike the cut ZIP in the hostile test, its
  // data is all there.
  support::write_file(at("F_CUT.ZIP"), zip.substr(0, zip.size() / 2));
  const auto r = run_rotulix(ROTULIX_BINARY, area_);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(listing(),
            "A_STRAY.ZIP" + kNone + "\r\n"
            "B_OLD.RAR Juego de 1995 \r\n"
            "C_SOLID.RAR Archivo s\xA2lido \r\n"
            "D_SOLID.RAR S\xA2lido sin comprimir \r\n"
            "E_CUT.ARJ Subida cortada \r\n"
            "F_CUT.ZIP Zip de 1990 cortado \r\n");
  // The stray description is gone as well, and no JUEGO.EXE was unpacked into the area.
  EXPECT_EQ(support::list_dir(area_),
            (std::vector<std::string>{"A_STRAY.ZIP", "B_OLD.RAR", "C_SOLID.RAR", "D_SOLID.RAR", "E_CUT.ARJ",
                                      "F_CUT.ZIP", "listabbs.txt"}));
}

TEST_F(RotulixRun, AnInstalledTreeRunsWithOnlyTheSystemDirectoriesOnPath) {
  support::ScratchDir prefix;
  support::RunOptions o;
  // The tool directory is deliberately not on the PATH: the installed program has to find its own
  // extractors.
  o.env = support::env_with_path("/usr/bin:/bin");
  const auto install = support::run_program(
      {ROTULIX_CMAKE, "--install", ROTULIX_BINARY_DIR, "--prefix", prefix.path()}, o);
  ASSERT_EQ(install.exit_status, 0) << install.out << install.err;
  for (const char* path : {"bin/rotulix", "bin/listazip.bat", "libexec/rotulix/pkunzip",
                           "libexec/rotulix/unrar", "libexec/rotulix/arj"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(::access((prefix / path).c_str(), X_OK), 0);
  }
  EXPECT_TRUE(support::exists(prefix / "share/man/man1/rotulix.1"));

  // One archive for each installed extractor, so that a tool missing or unusable in the new tree
  // shows as one wrong line.
  support::make_archive(ArchiveKind::kZip, at("A.ZIP"), {{"FILE_ID.DIZ", "Zip\r\n"}});
  support::make_archive(ArchiveKind::kArj, at("B.ARJ"), {{"FILE_ID.DIZ", "Arj\r\n"}});
  support::make_archive(ArchiveKind::kRar5, at("C.RAR"), {{"FILE_ID.DIZ", "Rar\r\n"}});
  const auto r = run_rotulix(prefix / "bin/rotulix", area_);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(listing(), "A.ZIP Zip \r\nB.ARJ Arj \r\nC.RAR Rar \r\n");
}

}  // namespace
