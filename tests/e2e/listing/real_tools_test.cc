// A whole run with the programs that ship with Rotulix: the host's command
// interpreter, the list command found beside the program and the extractors
// from its tool directory, over archives made by zip and arj.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/listing_fixture.h"

namespace listing_test {
namespace {

const std::string kPrompt = "Ruta ficheros comprimidos [unidad:\\ruta]: ";
const std::string kClosing =
    "\r\nRotulix 1.0 - Utilidad para Maximus 3.x\r\nProgramado por el equipo de Rotulix\r\n"
    "Freeware\r\n\r\nGracias por usar Rotulix\r\n";

// Runs a shell command line in dir; true when it ended with status 0.
bool shell(const std::string& dir, const std::string& line) {
  const std::string full = "cd '" + dir + "' && { " + line + "; } >/dev/null 2>&1 </dev/null";
  return std::system(full.c_str()) == 0;
}

// A run in the fixture's archive directory with the shipped tools: no
// COMSPEC, no stand-ins on PATH.
RunResult run_with_shipped_tools(ListingFixture& f) {
  RunOptions options;
  options.use_comspec = false;
  options.use_stand_ins = false;
  return f.run(f.archive_dir() + "\r", options);
}

TEST(RealToolsRun, ArchivesOfEachKindGiveTheirListingLines) {
  ListingFixture f;
  const std::string work = f.root() + "/work";
  ASSERT_TRUE(shell(f.root(), "mkdir work"));
  ListingFixture::write_file(work + "/file_id.diz", "Space game deluxe\r\nFor two players\r\n");
  ListingFixture::write_file(work + "/FILE_ID.DIZ", "  Herramientas  \xCD\xCD  \r\nb\xA0sicas\r\n");
  ListingFixture::write_file(work + "/readme.txt", "no description here\r\n");
  ASSERT_TRUE(shell(work, "zip -q '" + f.archive_dir() + "/GAME.ZIP' file_id.diz"));
  ASSERT_TRUE(shell(work, "zip -q '" + f.archive_dir() + "/a;b c.zip' file_id.diz"));
  ASSERT_TRUE(shell(work, "zip -q '" + f.archive_dir() + "/NODESC.ZIP' readme.txt"));
  ASSERT_TRUE(shell(work, "arj a '" + f.archive_dir() + "/TOOLS.ARJ' FILE_ID.DIZ"));
  ListingFixture::write_file(f.archive_dir() + "/notes.txt", "not an archive");
  const RunResult r = run_with_shipped_tools(f);
  EXPECT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(shown(r.out), shown(kPrompt + f.archive_dir() + "\r\n" + kClosing));
  EXPECT_EQ(shown(ListingFixture::read_file(f.archive_dir() + "/listabbs.txt")),
            shown("GAME.ZIP Space game deluxe For two players \r\n"
                  "NODESC.ZIP Sin descripci\xA2n\r\n"
                  "TOOLS.ARJ Herramientas b\xA0sicas \r\n"
                  "a;b c.zip Space game deluxe For two players \r\n"));
  EXPECT_EQ(ListingFixture::entries(f.archive_dir()),
            (std::vector<std::string>{"GAME.ZIP", "NODESC.ZIP", "TOOLS.ARJ", "a;b c.zip", "listabbs.txt",
                                      "notes.txt"}));
}

// With our own list command, an area without archives (an old list file
// left there included) gives "No he encontrado", and the listing file is
// not created.
TEST(RealToolsRun, AnAreaWithoutArchivesSaysSo) {
  ListingFixture f;
  ListingFixture::write_file(f.archive_dir() + "/listazip.dat", "OLD.ZIP\r\n");
  ListingFixture::write_file(f.archive_dir() + "/notes.txt", "not an archive");
  const RunResult r = run_with_shipped_tools(f);
  EXPECT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(shown(r.out), shown(kPrompt + f.archive_dir() + "\r\n\r\nNo he encontrado ficheros .zip, .arj o .rar\r\n" +
                                kClosing));
  EXPECT_EQ(ListingFixture::entries(f.archive_dir()), std::vector<std::string>{"notes.txt"});
}

}  // namespace
}  // namespace listing_test
