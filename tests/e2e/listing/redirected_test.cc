// Whole runs of the built program with standard input from a file and
// standard output to a file, in a temporary archive directory with the
// outside programs stood in for on a private PATH.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "host/posix/posix_host.h"
#include "listing/steps.h"
#include "support/listing_fixture.h"
#include "support/tool_run.h"

namespace listing_test {
namespace {

using namespace std::string_literals;

// The expected texts are compared byte for byte with the program's redirected output, so line ends
// are spelled as CR LF and both prompts keep their last blank, right after which the reply is
// shown.
const std::string kPrompt = "Ruta ficheros comprimidos [unidad:\\ruta]: ";
const std::string kRetry = "Reintenta, o pulsa <intro> para abortar: ";
// The leading CR LF leaves an empty line between whatever the run printed last, which has already
// ended its own line, and the program's name. The expected output of a finished run therefore ends
// with this text appended as it stands.
const std::string kClosing =
    "\r\n"
    "Rotulix 1.0 - Utilidad para Maximus 3.x\r\n"
    "Programado por el equipo de Rotulix\r\n"
    "Freeware\r\n"
    "\r\n"
    "Gracias por usar Rotulix\r\n";
// Like the closing text, this message brings its own CR LF in front. After answered(), whose line
// is already ended, that gives one empty line before the message.
const std::string kDirNotFound = "\r\nDirectorio no encontrado\r\n";
const std::string kNoList = "\r\nNo he encontrado ficheros .zip, .arj o .rar\r\n";

// The prompt, then the reply as redirected output shows it at Enter.
std::string answered(const std::string& prompt, const std::string& reply) { return prompt + reply + "\r\n"; }

// Builds the text of an untrapped error at a given step. Segment and offset are printed as at
// least four capital hex digits each, so 16-bit values give nine characters such as 00AB:01CD,
// which fit the 16-byte buffer with their NUL. The tests pass constants from listing::steps, so a
// step whose address changes needs no edit here. The leading CR LF ends an unanswered prompt's
// line, or leaves an empty line after an answered one.
std::string report(const std::string& message, base::Location where) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", where.segment, where.offset);
  return "\r\n" + message + " in line 0 of module ROTULX10 at address " + address + "\r\n";
}

// Gives the one-byte string for a code from 0 to 255. The cast matters for codes above 127, where
// char may be signed: b(201) is the byte 0xC9, not a multi-byte character.
std::string b(int code) { return std::string(1, static_cast<char>(code)); }

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Ends every line with CR LF, the last one included, as the listing file does; an empty vector
// gives an empty string.
std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// Both sides go through shown() before they are compared, so a failure prints the two texts in
// that form. It is a macro and not a function so that the failure is reported at the line of the
// test that used it.
#define EXPECT_BYTES(actual, expected) EXPECT_EQ(shown(actual), shown(expected))

// Checks first that the run exited by itself, since the status means nothing after a death by
// signal, and names that signal. Both checks are non-fatal, so the caller's checks of output and
// files still run and add to the failure report.
void expect_exit(const RunResult& r, int status) {
  EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
  EXPECT_EQ(r.exit_status, status) << r.err;
}

void expect_clean_exit(const RunResult& r) { expect_exit(r, base::kExitSuccess); }

// One run handles the whole table, and the loop derives the list file, the extractor calls, the
// command lines and the listing lines from the same rows in the same order. The rows pin down the
// matching: letter case does not matter, GAME.ZIPX and PACK.ZIP.OLD still count as zip, ZIPCODES
// needs no dot, and GAME.ZI is passed over.
TEST(RedirectedRun, DispatchTableDecidesWhichArchivesAreHandled) {
  ListingFixture f;
  const struct {
    std::string name;
    const char* program;  // nullptr: passed over without a trace
    std::vector<std::string> args;
  } kCases[] = {
      {"GAME.ZIP", "pkunzip", {"GAME.ZIP", "file_id.diz"}},
      {"Game.Rar", "unrar", {"x", "Game.Rar", "file_id.diz"}},
      {"TOOLS.ARJ", "arj", {"e", "TOOLS.ARJ", "file_id.diz"}},
      {"GAME.ZIPX", "pkunzip", {"GAME.ZIPX", "file_id.diz"}},
      {"PACK.ZIP.OLD", "pkunzip", {"PACK.ZIP.OLD", "file_id.diz"}},
      {"A.B.ZIP", "pkunzip", {"A.B.ZIP", "file_id.diz"}},
      {"juego.v2.zip", "pkunzip", {"juego.v2.zip", "file_id.diz"}},
      {"pack.part1.rar", "unrar", {"x", "pack.part1.rar", "file_id.diz"}},
      {"A.B.TXT", nullptr, {}},
      {"GAME.ZI", nullptr, {}},
      {"GAME.", nullptr, {}},
      {"README", nullptr, {}},
      {"ZIPCODES", "pkunzip", {"ZIPCODES", "file_id.diz"}},
      {".ARJ", "arj", {"e", ".ARJ", "file_id.diz"}},
      {"", nullptr, {}},
      {"x.rAr", "unrar", {"x", "x.rAr", "file_id.diz"}},
  };
  std::string list;
  std::vector<ExtractorCall> want_calls;
  std::vector<std::string> want_lines;
  // The list command comes first because the archive names are read from the file it leaves; the
  // extractors' command lines follow in list order.
  std::vector<std::string> want_commands = {"listazip.bat"};
  // The fixed start of each extractor's command line, for comparison with f.commands(). at()
  // throws for a program that has no entry, so a table row naming a new extractor needs one here
  // too.
  const std::map<std::string, std::string> kPrefix = {{"pkunzip", "pkunzip "}, {"unrar", "unrar x "}, {"arj", "arj e "}};
  for (const auto& c : kCases) {
    // Names that will be passed over are put in the list as well, and the empty name becomes an
    // empty line, so skipping is tested in the middle of a run and not just at its end.
    list += c.name + "\r\n";
    // Every archive, handled or not, has a description waiting: only the
    // handled ones may reach the listing.
    f.set_description(c.name, "About " + c.name + "\r\n");
    if (c.program == nullptr) continue;
    want_calls.push_back({c.program, c.args, false});
    // The blank at the end comes from the description's own line end: "About GAME.ZIP" followed by
    // CR LF is listed as "GAME.ZIP About GAME.ZIP " before the listing line's CR LF.
    want_lines.push_back(c.name + " About " + c.name + " ");
    want_commands.push_back(kPrefix.at(c.program) + c.name + " file_id.diz");
  }
  f.set_list_file(list);

  const RunResult r = f.run(f.archive_dir() + "\r");
  expect_clean_exit(r);
  EXPECT_BYTES(r.out, answered(kPrompt, f.archive_dir()) + kClosing);
  EXPECT_EQ(f.extractor_calls(), want_calls);
  EXPECT_EQ(f.commands(), want_commands);
  EXPECT_BYTES(ListingFixture::read_file(f.archive_dir() + "/listabbs.txt"), crlf_lines(want_lines));
  // The list file and the last description must both be gone by the end, which leaves the listing
  // alone in the directory.
  EXPECT_EQ(ListingFixture::entries(f.archive_dir()), std::vector<std::string>{"listabbs.txt"});
  // canonical() resolves symbolic links in the temporary path, so the comparison is with the real
  // directory the command ran in.
  EXPECT_EQ(f.list_command_dirs(), std::vector<std::string>{std::filesystem::canonical(f.archive_dir())});
}

// `echo DIR | rotulix`: a piped line ends in LF, which ends the reply as CR
// does; a CR LF is one end, so it is not taken for an empty second reply.
TEST(RedirectedRun, RepliesPipedWithLfOrCrLfEndLikeCr) {
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(shown(end));
    ListingFixture f;
    f.set_list_file("A.ZIP\r\n");
    f.set_description("A.ZIP", "Juego\r\n");
    // A directory missing first: the retry prompt's reply ends the same way.
    const RunResult r = f.run(f.archive_dir() + "/nada" + end + f.archive_dir() + end);
    expect_clean_exit(r);
    EXPECT_BYTES(r.out, answered(kPrompt, f.archive_dir() + "/nada") + kDirNotFound +
                            answered(kRetry, f.archive_dir()) + kClosing);
    EXPECT_BYTES(ListingFixture::read_file(f.archive_dir() + "/listabbs.txt"), "A.ZIP Juego \r\n");
  }
}

TEST(RedirectedRun, DescriptionFilesBecomeListingLines) {
  const std::string x999(999, 'x');
  // Each row gives the raw description and the listing text it must become. Runs of blanks and
  // graphic characters shrink to one blank, but the length limit is applied before that. In the
  // row of 500 x, 10 blanks and 500 y, the first 1,000 characters are 500 + 10 + 490, so 490 y
  // remain although the ten blanks end up as one.
  const struct {
    const char* what;
    std::string diz;  // the bytes of file_id.diz
    std::string line;  // the listing line after the archive name
    bool capitals = false;
    bool missing = false;
  } kCases[] = {
      {"two lines", "Space game deluxe\r\nFor two players\r\n", " Space game deluxe For two players "},
      {"empty file", "", " "},
      {"blank lines", "\r\n   \r\n\r\n", "  "},
      {"graphic characters only", b(201) + b(205) + b(205) + b(187) + "\r\n", "  "},
      {"blank line between", "A\r\n\r\nB\r\n", " A B "},
      {"blank line first", "\r\nText\r\n", " Text "},
      {"blanks", "   Hello   world   \r\n  again \r\n", " Hello world again "},
      {"graphic run inside", "abc" + b(248) + b(248) + b(248) + "def\r\n", " abc def "},
      {"graphic run at the end", "abc" + b(248) + b(248) + "\r\n", " abc "},
      {"graphic first", b(219) + "abc\r\n", " abc "},
      {"rule", b(196) + b(196) + b(196) + " Title " + b(196) + b(196) + b(196) + "\r\n", " Title "},
      {"rule after a line", "Foo\r\n" + b(196) + b(196) + " Bar " + b(196) + b(196) + "\r\n", " Foo Bar "},
      {"box",
       b(201) + b(205) + b(205) + b(187) + "\r\n" + b(186) + " Title " + b(186) + "\r\n" + b(200) + b(205) +
           b(205) + b(188) + "\r\n",
       " Title "},
      {"168 and 169", "a" + b(168) + "b" + b(169) + "c\r\n", " a" + b(168) + "b c "},
      {"tab", "a\tb\r\n", " a\tb "},
      // Lines written with LF alone end at each LF, as at CR LF: no LF,
      // and no CR that follows one, reaches the listing line.
      {"line feeds only", "Line one\nLine two\n", " Line one Line two "},
      {"line feeds and CR LF mixed", "A\r\nB\nC\n\r\nD", " A B C D "},
      {"a CR after a line feed", "A\n\rB\n\r\rC", " A B C "},
      {"line feeds, more bytes than the longest line", repeat("abcdefgh\n", 5000), " " + repeat("abcdefgh ", 111) + "a"},
      {"end-of-file mark", "Text\x1AJunk\r\nMore\r\n", " Text "},
      {"1,500 letters", std::string(1500, 'x') + "\r\n", " " + std::string(1000, 'x')},
      {"999 letters then a line", x999 + "\r\nyyyyy\r\n", " " + x999 + " y"},
      {"999 letters alone", x999 + "\r\n", " " + x999 + " "},
      {"blanks count before shrinking", std::string(500, 'x') + std::string(10, ' ') + std::string(500, 'y'),
       " " + std::string(500, 'x') + " " + std::string(490, 'y')},
      {"no line end, CR only, NUL", "one\rtwo\r\nth\0ree"s, " one two three "},
      {"written in capitals", "Upper case name\r\n", " Upper case name ", true},
      {"no description file", "", " Sin descripci\xA2n", false, true},
      {"accented letters", "Pel\xA1" "cula espa\xA4ola\r\n", " Pel\xA1" "cula espa\xA4ola "},
  };
  // All rows share one fixture and one run, so a description left behind by one archive would show
  // up in the line of the next.
  ListingFixture f;
  std::string list;
  std::string want;
  int n = 0;
  for (const auto& c : kCases) {
    char name[32];
    // The names are numbered in table order, D00.ZIP, D01.ZIP and so on. The checking loop below
    // rebuilds them the same way, so both loops must walk the table in the same order and start n
    // at 0.
    std::snprintf(name, sizeof name, "D%02d.ZIP", n++);
    list += std::string(name) + "\r\n";
    // A row marked missing gets no description at all, which differs from an empty one: the empty
    // file lists as a single blank, the missing one as the "Sin descripci\xA2n" text with no blank
    // after it.
    if (!c.missing) f.set_description(name, c.diz, c.capitals);
    // c.line starts with the blank that separates it from the name, so nothing is put between the
    // two here.
    want += name + c.line + "\r\n";
  }
  f.set_list_file(list);

  const RunResult r = f.run(f.archive_dir() + "\r");
  expect_clean_exit(r);
  EXPECT_BYTES(r.out, answered(kPrompt, f.archive_dir()) + kClosing);
  const std::string listing = ListingFixture::read_file(f.archive_dir() + "/listabbs.txt");
  EXPECT_BYTES(listing, want);
  // Line by line as well, so that a failure names the case.
  std::size_t at = 0;
  n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::size_t end = listing.find("\r\n", at);
    // This has to stop the test. With end at npos, substr would take the whole rest, and end + 2
    // would wrap round to 1, so every later row would be compared with text from the wrong place.
    ASSERT_NE(end, std::string::npos);
    char name[32];
    std::snprintf(name, sizeof name, "D%02d.ZIP", n++);
    EXPECT_BYTES(listing.substr(at, end - at), name + c.line);
    // Steps over the two bytes of CR LF to the start of the next archive's line.
    at = end + 2;
  }
  // Each description was deleted before the next extractor started.
  const auto calls = f.extractor_calls();
  // The extractor is started for every row, the one without a description included, because its
  // absence is known only after the attempt.
  ASSERT_EQ(calls.size(), std::size(kCases));
  for (const auto& call : calls) EXPECT_FALSE(call.found_description) << shown(call.args.at(0));
  EXPECT_EQ(ListingFixture::entries(f.archive_dir()), std::vector<std::string>{"listabbs.txt"});
}


TEST(RedirectedRun, ListingFileIsCreatedOrAppendedTo) {
  const struct {
    const char* what;
    // nullopt and an empty string would be different starting points: with nullopt nothing is
    // written, so the run itself must create the file.
    std::optional<std::string> before;  // nullopt: no listing file
    std::string list;
    std::string after;
  } kCases[] = {
      {"created", std::nullopt, "A.ZIP\r\n", "A.ZIP a \r\n"},
      {"created empty by an empty list", std::nullopt, "", ""},
      {"left as it was by an empty list", "OLD LINE\r\n", "", "OLD LINE\r\n"},
      {"appended to", "OLD LINE\r\n", "A.ZIP\r\n", "OLD LINE\r\nA.ZIP a \r\n"},
      {"written over a final end-of-file mark", "OLD LINE\r\n\x1A", "A.ZIP\r\n", "OLD LINE\r\nA.ZIP a \r\n"},
      {"appended to a last line without an end", "OLD", "A.ZIP\r\n", "OLDA.ZIP a \r\n"},
  };
  // Each case gets a fresh fixture, because the listing is kept from run to run and would
  // otherwise carry one case's lines into the next. Appending starts at the very end of the old
  // bytes, so "OLD" without a line end becomes "OLDA.ZIP a ", while a final 0x1A is overwritten by
  // the first byte of the new line.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ListingFixture f;
    if (c.before) ListingFixture::write_file(f.archive_dir() + "/listabbs.txt", *c.before);
    f.set_list_file(c.list);
    f.set_description("A.ZIP", "a");
    const RunResult r = f.run(f.archive_dir() + "\r");
    expect_clean_exit(r);
    EXPECT_BYTES(r.out, answered(kPrompt, f.archive_dir()) + kClosing);
    ASSERT_TRUE(ListingFixture::exists(f.archive_dir() + "/listabbs.txt"));
    EXPECT_BYTES(ListingFixture::read_file(f.archive_dir() + "/listabbs.txt"), c.after);
    // The list file is deleted even when it was empty and no archive was handled.
    EXPECT_FALSE(ListingFixture::exists(f.archive_dir() + "/listazip.dat"));
  }
}

TEST(RedirectedRun, ListFileIsReadByTheLineRules) {
  ListingFixture f;
  // CR alone ends a line; an empty line is passed over; LF alone is part of
  // the name; the last line before the end-of-file mark has no line end;
  // nothing after the mark is read.
  f.set_list_file("A.ZIP\rB.ZIP\r\n\r\nE.ZIP\nF.ZIP\r\nC.ZIP\x1A" "D.ZIP\r\n");
  // D.ZIP gets a description although it stands behind the end-of-file mark, so everything needed
  // to list it is there and its absence must come from where reading stopped.
  for (const char* name : {"A.ZIP", "B.ZIP", "E.ZIP\nF.ZIP", "C.ZIP", "D.ZIP"}) f.set_description(name, "d");
  const RunResult r = f.run(f.archive_dir() + "\r");
  expect_clean_exit(r);
  EXPECT_BYTES(r.out, answered(kPrompt, f.archive_dir()) + kClosing);
  EXPECT_BYTES(ListingFixture::read_file(f.archive_dir() + "/listabbs.txt"),
               "A.ZIP d \r\nB.ZIP d \r\nE.ZIP\nF.ZIP d \r\nC.ZIP d \r\n");
  const std::vector<ExtractorCall> want = {{"pkunzip", {"A.ZIP", "file_id.diz"}, false},
                                           {"pkunzip", {"B.ZIP", "file_id.diz"}, false},
                                           {"pkunzip", {"E.ZIP\nF.ZIP", "file_id.diz"}, false},
                                           {"pkunzip", {"C.ZIP", "file_id.diz"}, false}};
  EXPECT_EQ(f.extractor_calls(), want);
}

TEST(RedirectedRun, LastListLineWithoutLineEndIsHandled) {
  ListingFixture f;
  f.set_list_file("A.ZIP\r\nB.ARJ");
  f.set_description("B.ARJ", "bee");
  const RunResult r = f.run(f.archive_dir() + "\r");
  expect_clean_exit(r);
  // A.ZIP was given no description, so its line ends directly after the fallback text, while
  // B.ARJ, the name without a line end, is dispatched and listed normally.
  EXPECT_BYTES(ListingFixture::read_file(f.archive_dir() + "/listabbs.txt"),
               "A.ZIP Sin descripci\xA2n\r\nB.ARJ bee \r\n");
}

TEST(RedirectedRun, NoListFileSaysSoAndFinishes) {
  // No set_list_file here: the list command runs but leaves no file. That is a different outcome
  // from an empty list, which prints no message and does create an empty listing.
  ListingFixture f;
  const RunResult r = f.run(f.archive_dir() + "\r");
  expect_clean_exit(r);
  EXPECT_BYTES(r.out, answered(kPrompt, f.archive_dir()) + kNoList + kClosing);
  EXPECT_EQ(f.commands(), std::vector<std::string>{"listazip.bat"});
  EXPECT_TRUE(f.extractor_calls().empty());
  EXPECT_TRUE(ListingFixture::entries(f.archive_dir()).empty()) << "the listing file is not created";
}

// Redirected, a trap's message is followed at once by the closing screen,
// with no key prompt; an unrecoverable error makes the exit status a failure.
TEST(RedirectedRun, UnrecoverableErrorFinishesWithFailureStatus) {
  ListingFixture f;
  const std::string locked = f.root() + "/locked";
  ASSERT_EQ(::mkdir(locked.c_str(), 0600), 0);  // no search bit: refused for root too
  const RunResult r = f.run(locked + "\r");
  expect_exit(r, base::kExitFailure);
  // The two blanks before 75 and the one after it are part of the expected bytes. The literal is
  // split after \xA2 because the d of "digo" is a hex digit and would be taken into the escape.
  EXPECT_BYTES(r.out, answered(kPrompt, locked) + "\r\nError irrecuperable, c\xA2" "digo  75 \r\n" + kClosing);
  // The directory change is refused before the list command is reached, so no command is logged,
  // yet the closing text is still printed along with the failure status.
  EXPECT_TRUE(f.commands().empty());
}

// --help and --version (-h, -V) are answered on standard output; any other
// option is refused on standard error with status 2, nothing else written;
// an argument that is no option is ignored.
TEST(RedirectedRun, HelpAndVersionAreAnsweredOtherOptionsRefusedOtherArgumentsIgnored) {
  for (const char* arg : {"--help", "-h", "--version", "-V"}) {
    SCOPED_TRACE(arg);
    const auto r = support::run_program({rotulix_binary(), arg}, {});
    EXPECT_EQ(r.exit_status, 0);
    // The capital V is found just in "-V"; "--version" has a small v and so is compared by name.
    // Everything else in the loop must answer with the usage line.
    const std::string want = std::string(arg).find('V') != std::string::npos || std::string(arg) == "--version"
                                 ? "Rotulix 1.0\n"
                                 : "Usage: rotulix\n";
    // Compares as many bytes as the first line has, so the help text after it can change without
    // touching this test.
    EXPECT_EQ(r.out.substr(0, want.size()), want);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  }
  support::ScratchDir area;
  support::RunOptions options;
  options.env = support::env_with_path("/usr/bin:/bin");
  // The refused run is given a good reply too. Its empty standard output then shows that the
  // option was rejected before the prompt was printed, not that input was lacking.
  options.input = area.path() + "\r";
  const auto refused = support::run_program({rotulix_binary(), "--other", "C:\\"}, options);
  EXPECT_TRUE(refused.exited);
  EXPECT_EQ(refused.exit_status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "rotulix: unknown option '--other'; see 'rotulix --help'\n");
  const auto r = support::run_program({rotulix_binary(), "C:\\", "other"}, options);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // The comparison stops after the answered prompt, which is enough to show that the arguments did
  // not replace the question or its reply.
  EXPECT_BYTES(r.out.substr(0, answered(kPrompt, area.path()).size()), answered(kPrompt, area.path()));
}

TEST(RedirectedRun, StaleDescriptionIsReadForTheNextArchiveAndDeleted) {
  ListingFixture f;
  // Neither archive has a description of its own, so the leftover text is the sole source. It is
  // credited to A.ZIP and then deleted, so B.ZIP finds nothing; the true and false in the expected
  // calls record whether the file was there when each extractor started.
  ListingFixture::write_file(f.archive_dir() + "/file_id.diz", "Left over\r\n");
  f.set_list_file("A.ZIP\r\nB.ZIP\r\n");
  const RunResult r = f.run(f.archive_dir() + "\r");
  expect_clean_exit(r);
  EXPECT_BYTES(ListingFixture::read_file(f.archive_dir() + "/listabbs.txt"),
               "A.ZIP Left over \r\nB.ZIP Sin descripci\xA2n\r\n");
  const std::vector<ExtractorCall> want = {{"pkunzip", {"A.ZIP", "file_id.diz"}, true},
                                           {"pkunzip", {"B.ZIP", "file_id.diz"}, false}};
  EXPECT_EQ(f.extractor_calls(), want);
  EXPECT_EQ(ListingFixture::entries(f.archive_dir()), std::vector<std::string>{"listabbs.txt"});
}

TEST(RedirectedRun, DirectoryDialogue) {
  // The same empty reply means different things at the two prompts: at the first it counts as a
  // directory not found and leads to the retry prompt, at the second it gives up. Blanks alone
  // count as empty there, and a comma makes the prompt repeat after "Redo from start".
  const struct {
    const char* what;
    std::string input;        // {A} stands for the archive directory
    std::string out;          // {A} likewise
    bool reached_archives;    // the list command ran in the archive directory
  } kCases[] = {
      {"missing, then good", "/no/such/dir\r{A}\r",
       answered(kPrompt, "/no/such/dir") + kDirNotFound + answered(kRetry, "{A}") + kClosing, true},
      {"two wrong replies", "/no/1\r/no/2\r{A}\r",
       answered(kPrompt, "/no/1") + kDirNotFound + answered(kRetry, "/no/2") + kDirNotFound +
           answered(kRetry, "{A}") + kClosing,
       true},
      {"empty first reply", "\r{A}\r", answered(kPrompt, "") + kDirNotFound + answered(kRetry, "{A}") + kClosing,
       true},
      {"empty reply at the retry prompt", "/no/1\r\r",
       answered(kPrompt, "/no/1") + kDirNotFound + answered(kRetry, "") + kClosing, false},
      {"blanks at the retry prompt", "/no/1\r   \r",
       answered(kPrompt, "/no/1") + kDirNotFound + answered(kRetry, "   ") + kClosing, false},
      {"a comma at the retry prompt", "/no/1\ra,b\r{A}\r",
       answered(kPrompt, "/no/1") + kDirNotFound + answered(kRetry, "a,b") + "\r\nRedo from start\r\n" +
           answered(kRetry, "{A}") + kClosing,
       true},
      {"a drive letter", "C:{A}\r", answered(kPrompt, "C:{A}") + kClosing, true},
      {"blanks around the reply", "  {A}  \r", answered(kPrompt, "  {A}  ") + kClosing, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ListingFixture f;
    // The archive directory belongs to a fixture made anew for each row, so the table cannot name
    // it and holds {A} instead. The loop replaces every occurrence, as the input and the expected
    // output may each have several.
    auto with_dir = [&](std::string s) {
      for (std::size_t at; (at = s.find("{A}")) != std::string::npos;) s.replace(at, 3, f.archive_dir());
      return s;
    };
    // An empty list lets the run go all the way through without an extractor, so the presence of
    // listabbs.txt is the sign that the archive directory was reached.
    f.set_list_file("");
    // A list file in the start directory: Finish deletes the one in the
    // directory it ends in, and only that.
    ListingFixture::write_file(f.start_dir() + "/listazip.dat", "START.ZIP\r\n");
    // A second file beside the list file, to show that the clean-up of the start directory removes
    // nothing else.
    ListingFixture::write_file(f.start_dir() + "/keep.txt", "k");
    const RunResult r = f.run(with_dir(c.input));
    expect_clean_exit(r);
    EXPECT_BYTES(r.out, with_dir(c.out));
    // The directory in which the run ends decides which list file is deleted. After a good reply
    // it is the archive directory, and the start directory keeps both of its files; after giving
    // up, the run is still in the start directory and deletes the list file there.
    if (c.reached_archives) {
      EXPECT_EQ(f.list_command_dirs(), std::vector<std::string>{std::filesystem::canonical(f.archive_dir())});
      EXPECT_EQ(ListingFixture::entries(f.archive_dir()), std::vector<std::string>{"listabbs.txt"});
      EXPECT_EQ(ListingFixture::entries(f.start_dir()), (std::vector<std::string>{"keep.txt", "listazip.dat"}));
    } else {
      EXPECT_TRUE(f.commands().empty());
      EXPECT_EQ(ListingFixture::entries(f.start_dir()), std::vector<std::string>{"keep.txt"});
    }
    EXPECT_TRUE(f.extractor_calls().empty());
  }
}

// A run that ends at a prompt: exactly `out` on standard output, no command
// run, and Finish never reached (the start directory's list file stays).
void expect_end_before_finish(ListingFixture& f, const std::string& input, const std::string& out,
                              int status) {
  // The list file serves as a marker: Finish would delete it from the start directory. It is
  // written again for each call, so several cases can share one fixture, provided none of them
  // runs a command, as the command log is checked to be empty.
  ListingFixture::write_file(f.start_dir() + "/listazip.dat", "S.ZIP\r\n");
  const RunResult r = f.run(input);
  expect_exit(r, status);
  EXPECT_BYTES(r.out, out);
  EXPECT_TRUE(f.commands().empty());
  EXPECT_EQ(ListingFixture::entries(f.start_dir()), std::vector<std::string>{"listazip.dat"})
      << "Finish does not run";
}

TEST(RedirectedRun, UntrappedFailuresEndTheRunWithTheReport) {
  ListingFixture f;
  // Input that stops inside a reply gives the same output as no input at all, because a redirected
  // reply is printed at its end and "/tm" has none. The third row fails at the retry question, so
  // its report carries a different address.
  const struct {
    const char* what;
    std::string input;
    std::string out;
  } kCases[] = {
      {"no input at all", "", kPrompt + report("Input past end of file", listing::steps::kAskDirectory)},
      {"input ends inside the reply", "/tm", kPrompt + report("Input past end of file", listing::steps::kAskDirectory)},
      {"input ends at the retry prompt", "/no/1\r",
       answered(kPrompt, "/no/1") + kDirNotFound + kRetry +
           report("Input past end of file", listing::steps::kDirTrapAskRetry)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    expect_end_before_finish(f, c.input, c.out, base::kExitFailure);
  }
}

TEST(RedirectedRun, InterpreterThatCannotStartEndsTheRunAtTheListCommand) {
  ListingFixture f;
  RunOptions options;
  // The path does not exist, so starting the interpreter fails at the first outside command. That
  // comes before the list file or the listing is opened, which is why the archive directory must
  // still be empty.
  options.extra_env["COMSPEC"] = f.root() + "/no/such/interpreter";
  const RunResult r = f.run(f.archive_dir() + "\r", options);
  expect_exit(r, base::kExitFailure);
  EXPECT_BYTES(r.out, answered(kPrompt, f.archive_dir()) +
                          report("Illegal function call", listing::steps::kRunListCommand));
  EXPECT_TRUE(f.list_command_dirs().empty());
  EXPECT_TRUE(ListingFixture::entries(f.archive_dir()).empty());
}

TEST(RedirectedRun, BreakAtAPromptEndsTheRunAtOnce) {
  ListingFixture f;
  // "*Break*" follows the prompt on the same line, with no CR LF before it, and the characters
  // typed before the break are not shown. What comes after Ctrl-C in the input is ignored, and the
  // status is the host's own for an interruption, not the general failure.
  const struct {
    const char* what;
    std::string input;
    std::string out;
  } kCases[] = {
      {"Ctrl-C at the directory prompt", "ab\x03" "more\r", kPrompt + "*Break*"},
      {"Ctrl-\\ at the directory prompt", "\x1C", kPrompt + "*Break*"},
      {"Ctrl-C at the retry prompt", "/no/1\rxy\x03", answered(kPrompt, "/no/1") + kDirNotFound + kRetry + "*Break*"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    expect_end_before_finish(f, c.input, c.out, host::kExitInterrupted);
  }
}

TEST(RedirectedRun, LongArchiveNamesAreListedLikeAnyOther) {
  ListingFixture f;
  // "pkunzip " + 104 + " file_id.diz" is 124 bytes, the old DOS limit, and
  // the name of 105 bytes was one past it.
  const std::string n104 = std::string(100, 'A') + ".ZIP";
  const std::string n105 = std::string(101, 'B') + ".ZIP";
  // Ordinary names surround the two long ones, so the test also sees that the run carries on after
  // them.
  f.set_list_file("FIRST.ARJ\r\n" + n104 + "\r\n" + n105 + "\r\nLAST.ZIP\r\n");
  f.set_description("FIRST.ARJ", "First");
  f.set_description(n104, "Fits");
  f.set_description(n105, "Fits too");
  f.set_description("LAST.ZIP", "Last");
  const RunResult r = f.run(f.archive_dir() + "\r");
  expect_clean_exit(r);
  EXPECT_BYTES(r.out, answered(kPrompt, f.archive_dir()) + kClosing);
  EXPECT_BYTES(ListingFixture::read_file(f.archive_dir() + "/listabbs.txt"),
               "FIRST.ARJ First \r\n" + n104 + " Fits \r\n" + n105 + " Fits too \r\nLAST.ZIP Last \r\n");
  const std::vector<ExtractorCall> want = {{"arj", {"e", "FIRST.ARJ", "file_id.diz"}, false},
                                           {"pkunzip", {n104, "file_id.diz"}, false},
                                           {"pkunzip", {n105, "file_id.diz"}, false},
                                           {"pkunzip", {"LAST.ZIP", "file_id.diz"}, false}};
  EXPECT_EQ(f.extractor_calls(), want);
  EXPECT_EQ(ListingFixture::entries(f.archive_dir()), std::vector<std::string>{"listabbs.txt"});
}

TEST(RedirectedRun, HostileArchiveNamesReachTheExtractorAsOneArgument) {
  ListingFixture f;
  // Files that a wildcard would match, and a variable an expansion would use.
  for (const char* name : {"m1.zip", "m2.zip", "q.zip"}) ListingFixture::write_file(f.archive_dir() + "/" + name, "");
  // Run by a shell unquoted, several of these would leave a file P1 to P7 or turn into the names
  // of other files. A name added here must not contain CR or 0x1A, because the list file's line
  // rules would end the name there. LF and blanks at either end are fine, as they stay part of the
  // name.
  const std::vector<std::string> kNames = {
      "a.zip;touch P1",
      "a.zip|touch P2",
      "a.zip&touch P3",
      "a.zip>P4",
      "a.zip<m1.zip",
      "a.zip$(touch P5)",
      "a.zip`touch P6`",
      "*.zip",
      "?.zip",
      "m*.zip",
      "a.zip'q",
      "a.zip\"dq\"",
      "a.zip'\"mixed\"'",
      "a.zip\\b\\",
      "a.zip$HOME",
      "a.zip${PATH}",
      "a.zip\tb  c   d",
      "  lead.zip  ",
      "-x.zip",
      "--help.zip",
      "a\nb.zip",
      "r.rar;touch P7",
      "-j.arj",
      "a.zip #comment",
      "a.zip~",
      "~/t.zip",
      "a.zip!x",
      "a.zip{1,2}",
      "a.zip\x01\x7F\xA2\xFF",
  };
  std::string list;
  std::string want_listing;
  std::vector<ExtractorCall> want_calls;
  for (const auto& name : kNames) {
    list += name + "\r\n";
    f.set_description(name, "ok");
    want_listing += name + " ok \r\n";
    // Picks the expected extractor by looking for .rar or .arj anywhere in the name and takes zip
    // for the rest, so "r.rar;touch P7" goes to unrar. The search is case-sensitive, which is
    // enough for this table of small-letter extensions.
    const std::string tag = name.find(".rar") != std::string::npos ? "rar"
                            : name.find(".arj") != std::string::npos ? "arj" : "zip";
    if (tag == "zip") want_calls.push_back({"pkunzip", {name, "file_id.diz"}, false});
    if (tag == "rar") want_calls.push_back({"unrar", {"x", name, "file_id.diz"}, false});
    if (tag == "arj") want_calls.push_back({"arj", {"e", name, "file_id.diz"}, false});
  }
  f.set_list_file(list);
  const RunResult r = f.run(f.archive_dir() + "\r");
  expect_clean_exit(r);
  EXPECT_BYTES(r.out, answered(kPrompt, f.archive_dir()) + kClosing);
  const auto calls = f.extractor_calls();
  // Stops on a wrong count, since the loop indexes want_calls and kNames with the positions of the
  // actual calls; the argument counts are checked the same way before they are indexed.
  ASSERT_EQ(calls.size(), want_calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(shown(kNames[i]));
    EXPECT_EQ(calls[i].program, want_calls[i].program);
    ASSERT_EQ(calls[i].args.size(), want_calls[i].args.size());
    for (std::size_t j = 0; j < calls[i].args.size(); ++j) EXPECT_BYTES(calls[i].args[j], want_calls[i].args[j]);
  }
  EXPECT_BYTES(ListingFixture::read_file(f.archive_dir() + "/listabbs.txt"), want_listing);
  // Nothing else happened: no file made, none removed, in either directory.
  EXPECT_EQ(ListingFixture::entries(f.archive_dir()),
            (std::vector<std::string>{"listabbs.txt", "m1.zip", "m2.zip", "q.zip"}));
  // A command injected through a name could also have left its file where the run started.
  EXPECT_TRUE(ListingFixture::entries(f.start_dir()).empty());
  // One command per name plus the list command: no name was split into two commands or dropped.
  EXPECT_EQ(f.commands().size(), kNames.size() + 1);
}

TEST(RedirectedRun, DescriptionThatCannotBeOpenedEndsTheRunWithCode52) {
  ListingFixture f;
  // Another process holds a write lock on a "file_id.diz" that the
  // extractor leaves in place: its opening fails with a code other than 53,
  // DizTrap leaves the flag clear, and reading the unopened file fails.
  const std::string diz = f.archive_dir() + "/file_id.diz";
  ListingFixture::write_file(diz, "locked\r\n");
  // Opened for reading and writing because a write lock requires a descriptor that can write.
  const int fd = open(diz.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // The braces zero l_start and l_len; with SEEK_SET, a length of 0 locks from the first byte to
  // the end of the file however long it is. The word struct is needed because flock is also the
  // name of a function.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // The lock belongs to this process and the run is another one, so the two conflict. POSIX drops
  // such a lock as soon as its process closes any descriptor of the file, so file_id.diz must not
  // be opened and closed here between this line and the end of the run.
  ASSERT_EQ(fcntl(fd, F_SETLK, &lock), 0);
  f.set_list_file("A.ZIP\r\nB.ZIP\r\n");
  f.set_description("B.ZIP", "never");
  const RunResult r = f.run(f.archive_dir() + "\r");
  close(fd);
  expect_exit(r, base::kExitFailure);
  EXPECT_BYTES(r.out, answered(kPrompt, f.archive_dir()) +
                          report("Bad file name or number", listing::steps::kDescriptionAtEnd));
  // The listing was already created when the description failed, but no part of A.ZIP's line had
  // been written.
  EXPECT_BYTES(ListingFixture::read_file(f.archive_dir() + "/listabbs.txt"), "");
  EXPECT_EQ(f.extractor_calls().size(), 1u);
  // The run ends without Finish, so the list file stays beside the locked description.
  EXPECT_EQ(ListingFixture::entries(f.archive_dir()),
            (std::vector<std::string>{"file_id.diz", "listabbs.txt", "listazip.dat"}));
}

TEST(RedirectedRun, DescriptionLinesOfAnyLengthAreReadTheirStartCounting) {
  // An uploader writes file_id.diz: one line of 40,000 bytes, or a whole
  // 15 MiB description in one line, is read like any other, only its first
  // 1,001 characters counting; the next archive is listed after it.
  ListingFixture f;
  f.set_list_file("A.ZIP\r\nB.ZIP\r\nC.ZIP\r\nD.ZIP\r\n");
  f.set_description("A.ZIP", "fine");
  f.set_description("B.ZIP", "Juego " + std::string(40000, 'x') + "\r\nnever counted\r\n");
  // 15 MiB divided by the five bytes of "Nave " is 3,145,728 repeats, all in one line with no line
  // end.
  f.set_description("C.ZIP", repeat("Nave ", 15 * 1024 * 1024 / 5));
  f.set_description("D.ZIP", "after");
  const RunResult r = f.run(f.archive_dir() + "\r");
  expect_clean_exit(r);
  EXPECT_BYTES(r.out, answered(kPrompt, f.archive_dir()) + kClosing);
  // Both long lines are cut to 1,000 characters after the name's blank: "Juego " takes 6 and
  // leaves 994 for the x's, and 200 times "Nave " is exactly 1,000, its last blank included.
  EXPECT_BYTES(ListingFixture::read_file(f.archive_dir() + "/listabbs.txt"),
               crlf_lines({"A.ZIP fine ", "B.ZIP Juego " + std::string(994, 'x'),
                           "C.ZIP " + repeat("Nave ", 200).substr(0, 1000), "D.ZIP after "}));
  EXPECT_EQ(f.extractor_calls().size(), 4u);
  EXPECT_EQ(ListingFixture::entries(f.archive_dir()), std::vector<std::string>{"listabbs.txt"});
}

// The list file is ours, not an uploader's: a name line past the longest
// text still ends the run with error 5, every earlier line kept.
TEST(RedirectedRun, OverlongListLineEndsTheRunKeepingEarlierLines) {
  ListingFixture f;
  // 32,768 is one byte more than the longest line accepted; the next test uses 32,767. C.ZIP
  // behind it is not reached, and the report names the step that reads archive names.
  f.set_list_file("A.ZIP\r\n" + std::string(32768, 'x') + "\r\nC.ZIP\r\n");
  f.set_description("A.ZIP", "fine");
  f.set_description("C.ZIP", "never");
  const RunResult r = f.run(f.archive_dir() + "\r");
  expect_exit(r, base::kExitFailure);
  EXPECT_BYTES(r.out, answered(kPrompt, f.archive_dir()) +
                          report("Illegal function call", listing::steps::kReadArchiveName));
  EXPECT_BYTES(ListingFixture::read_file(f.archive_dir() + "/listabbs.txt"), "A.ZIP fine \r\n");
  EXPECT_EQ(f.extractor_calls().size(), 1u);
}

TEST(RedirectedRun, LongestDescriptionLineIsRead) {
  ListingFixture f;
  f.set_list_file("B.ZIP\r\n");
  f.set_description("B.ZIP", std::string(32767, 'x') + "\r\nmore\r\n");
  const RunResult r = f.run(f.archive_dir() + "\r");
  expect_clean_exit(r);
  EXPECT_BYTES(r.out, answered(kPrompt, f.archive_dir()) + kClosing);
  // No blank stands before the CR LF here: the cut at 1,000 letters comes before the description's
  // line end, which would have supplied it, and "more" is past the limit too.
  EXPECT_BYTES(ListingFixture::read_file(f.archive_dir() + "/listabbs.txt"), "B.ZIP " + std::string(1000, 'x') + "\r\n");
}

TEST(RedirectedRun, EndSignalDuringAnExtractorKeepsTheListingAndRemovesTheDescription) {
  ListingFixture f;
  f.set_list_file("A.ZIP\r\nB.ZIP\r\nC.ZIP\r\n");
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) f.set_description(name, name);
  // Holding B.ZIP's extractor fixes the moment of the signal: A.ZIP's line is complete, B.ZIP's
  // extractor is running and C.ZIP has not been started.
  f.hold_extractor("B.ZIP");
  bool sent = false;
  RunOptions options;
  // Called while the program runs, so it returns at once until the extractor is held, and after
  // the signal has been sent. The signal goes out before the extractor is released; the other way
  // round, the run could move on to C.ZIP first.
  options.while_running = [&](pid_t pid) {
    if (sent || !f.extractor_held()) return;
    kill(pid, SIGTERM);
    sent = true;
    f.release_extractor();
  };
  const RunResult r = f.run(f.archive_dir() + "\r", options);
  // Without this, a run that finished before the signal was sent would fail below with misleading
  // differences.
  ASSERT_TRUE(sent);
  // The process must die of SIGTERM itself rather than exit with a status, so that its parent can
  // see what ended it.
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.signal, SIGTERM);
  EXPECT_BYTES(r.out, answered(kPrompt, f.archive_dir()));
  EXPECT_BYTES(ListingFixture::read_file(f.archive_dir() + "/listabbs.txt"), "A.ZIP A.ZIP \r\n");
  EXPECT_EQ(f.extractor_calls().size(), 2u);
  // The description is removed, but the list file stays, and no closing text was printed: the
  // signal ends the run without going through Finish.
  EXPECT_EQ(ListingFixture::entries(f.archive_dir()), (std::vector<std::string>{"listabbs.txt", "listazip.dat"}));
}

}  // namespace
}  // namespace listing_test
