/*
 * Builds a tree of shell scripts under a scratch directory and exchanges data with them through
 * files: the setters leave inputs in fix_, the scripts look these up and write records to rec_,
 * and the getters parse the records back. Inputs must be set before the run that needs them, while
 * release_extractor() is meant for a run in progress. Records pile up over all runs of one
 * fixture. Script text and C++ parsers share file names and formats, so a change to one needs the
 * other.
 */
#include "support/listing_fixture.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "support/test_files.h"

#ifndef ROTULIX_BINARY
#error "ROTULIX_BINARY must name the built program"
#endif

namespace listing_test {
namespace fs = std::filesystem;

namespace {

// Lower case without separators, as od and tr print it in the extractor script, so both sides
// reach the same key: "A.ZIP" gives 412e5a4950. The loop variable is unsigned because a byte such
// as 0xE9 could otherwise give a negative index.
std::string hex_of(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

// Treats NUL as a terminator, not a separator: "a\0\0" gives "a" and an empty string, so empty
// arguments survive. Bytes after the last NUL are dropped.
std::vector<std::string> split_nul(const std::string& bytes) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : bytes) {
    if (c == '\0') {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  return parts;
}

// The stand-in extractor. The archive is the first argument of pkunzip and
// the second of unrar and arj; its description is looked up by the hex
// digits of its name, so any byte of the name survives.
std::string extractor_script(const std::string& fix, const std::string& rec) {
  // The order of steps matters: the script looks for a leftover description before it writes its
  // own, and records its arguments before the exit 11 taken for an archive without a description,
  // so that call is counted too. The record's number is the count of .args files so far, 0000 for
  // the first call, which relies on calls running one after another. A held call gives up after
  // 3000 sleeps of 0.01 s, roughly 30 s.
  return "#!/bin/sh\n"
         "rec='" + rec + "/ext'\n"
         "fix='" + fix + "'\n"
         "n=$(ls \"$rec\" | grep -c '\\.args$')\n"
         "out=\"$rec/$(printf '%04d' \"$n\")\"\n"
         "if [ -e file_id.diz ] || [ -e FILE_ID.DIZ ]; then : > \"$out.stale\"; fi\n"
         "printf '%s\\0' \"${0##*/}\" \"$@\" > \"$out.args\"\n"
         "case \"${0##*/}\" in pkunzip) archive=$1 ;; *) archive=$2 ;; esac\n"
         "key=$(printf '%s' \"$archive\" | od -An -v -tx1 | tr -d ' \\n')\n"
         "[ -e \"$fix/diz/k$key\" ] || exit 11\n"
         "name=file_id.diz\n"
         "[ -e \"$fix/upper/k$key\" ] && name=FILE_ID.DIZ\n"
         "cp \"$fix/diz/k$key\" \"./$name\"\n"
         "if [ -e \"$fix/hold/k$key\" ]; then\n"
         "  : > '" + rec + "/held'\n"
         "  i=0\n"
         "  while [ ! -e \"$fix/release\" ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i + 1)); done\n"
         "fi\n";
}

}  // namespace

std::string rotulix_binary() { return ROTULIX_BINARY; }

// The backslash is escaped too, as \x5C, so an escape in the result cannot be confused with the
// same characters in the input.
std::string shown(const std::string& bytes) {
  std::string out;
  char buf[8];
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

ListingFixture::ListingFixture() {
  root_ = dir_.path();
  start_ = root_ + "/start";
  arcs_ = root_ + "/arcs";
  bin_ = root_ + "/bin";
  fix_ = root_ + "/fix";
  rec_ = root_ + "/rec";
  for (const auto& d : {start_, arcs_, bin_, fix_, fix_ + "/diz", fix_ + "/upper", fix_ + "/hold", rec_, rec_ + "/ext",
                        rec_ + "/cmd"})
    fs::create_directories(d);

  write_file(bin_ + "/listazip.bat",
             "#!/bin/sh\n"
             "pwd >> '" + rec_ + "/list.dirs'\n"
             "[ -e '" + fix_ + "/list' ] && cp '" + fix_ + "/list' ./listazip.dat\n"
             "exit 0\n",
             0755);
  const std::string extractor = extractor_script(fix_, rec_);
  for (const char* name : {"pkunzip", "unrar", "arj"}) write_file(bin_ + "/" + name, extractor, 0755);
  // Records its arguments before it checks for /C, so a malformed call still leaves a file for
  // commands() to report. The exec makes the exit status of the real shell its own.
  write_file(bin_ + "/comspec",
             "#!/bin/sh\n"
             "rec='" + rec_ + "/cmd'\n"
             "n=$(ls \"$rec\" | wc -l)\n"
             "printf '%s\\0' \"$@\" > \"$rec/$(printf '%04d' \"$n\")\"\n"
             "[ \"$1\" = /C ] || exit 99\n"
             "exec /bin/sh -c \"$2\"\n",
             0755);
}

void ListingFixture::set_list_file(const std::string& bytes) { write_file(fix_ + "/list", bytes); }

void ListingFixture::set_description(const std::string& archive_name, const std::string& bytes, bool capitals) {
  const std::string key = "k" + hex_of(archive_name);
  write_file(fix_ + "/diz/" + key, bytes);
  if (capitals) write_file(fix_ + "/upper/" + key, "");
}

// Takes effect only together with set_description(), since the script exits before its hold check
// when the archive has no description.
void ListingFixture::hold_extractor(const std::string& archive_name) {
  write_file(fix_ + "/hold/k" + hex_of(archive_name), "");
}

bool ListingFixture::extractor_held() const { return exists(rec_ + "/held"); }

// One release file serves every held archive and stays in place, so a hold reached later does not
// wait.
void ListingFixture::release_extractor() { write_file(fix_ + "/release", ""); }

RunResult ListingFixture::run(const std::string& input, const RunOptions& options) {
  std::string path;
  for (const auto& d : options.path_front) path += d + ":";
  if (options.use_stand_ins) path += bin_ + ":";
  path += "/usr/bin:/bin";
  std::map<std::string, std::string> env = {{"PATH", path}, {"HOME", root_}, {"LANG", "C"}};
  if (options.use_comspec) env["COMSPEC"] = bin_ + "/comspec";
  // Applied last, so an entry here replaces PATH, HOME, LANG or COMSPEC instead of adding a second
  // copy.
  for (const auto& [k, v] : options.extra_env) env[k] = v;

  support::RunOptions run = options;
  for (const auto& [k, v] : env) run.env.push_back(k + "=" + v);
  run.input = input;
  if (run.cwd.empty()) run.cwd = start_;
  return support::run_program({rotulix_binary()}, run);
}

std::vector<ExtractorCall> ListingFixture::extractor_calls() const {
  std::vector<ExtractorCall> calls;
  for (const auto& name : entries(rec_ + "/ext")) {
    // The length test must come first: for a shorter name size() - 5 wraps round and substr
    // throws. The suffix test passes over the .stale markers.
    if (name.size() < 5 || name.substr(name.size() - 5) != ".args") continue;
    auto parts = split_nul(read_file(rec_ + "/ext/" + name));
    ExtractorCall call;
    if (!parts.empty()) {
      call.program = parts.front();
      call.args.assign(parts.begin() + 1, parts.end());
    }
    call.found_description = exists(rec_ + "/ext/" + name.substr(0, name.size() - 5) + ".stale");
    calls.push_back(call);
  }
  return calls;
}

std::vector<std::string> ListingFixture::commands() const {
  std::vector<std::string> lines;
  for (const auto& name : entries(rec_ + "/cmd")) {
    auto parts = split_nul(read_file(rec_ + "/cmd/" + name));
    lines.push_back(parts.size() == 2 && parts[0] == "/C" ? parts[1] : "(bad arguments)");
  }
  return lines;
}

std::vector<std::string> ListingFixture::list_command_dirs() const {
  std::vector<std::string> dirs;
  std::istringstream in(read_file(rec_ + "/list.dirs"));
  for (std::string line; std::getline(in, line);) dirs.push_back(line);
  return dirs;
}

void ListingFixture::write_file(const std::string& path, const std::string& bytes, int mode) {
  support::write_file(path, bytes, mode);
}
std::string ListingFixture::read_file(const std::string& path) { return support::read_file(path); }
bool ListingFixture::exists(const std::string& path) { return support::exists(path); }
std::vector<std::string> ListingFixture::entries(const std::string& dir) { return support::list_dir(dir); }

}  // namespace listing_test
