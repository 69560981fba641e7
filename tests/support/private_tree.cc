/*
 * Lays out a copied program with scripted tools around it, and steers those tools through files in
 * ctl_. The constructor writes the scripts once; they test for their control files each time they
 * run, so the setters can change the case between runs. Extractor calls from all runs are appended
 * to one file, which calls() reads back whole.
 */
#include "support/private_tree.h"

#include <sys/stat.h>

#include <filesystem>

#include "support/test_files.h"

#ifndef ROTULIX_BINARY
#error "ROTULIX_BINARY must name the built program"
#endif

namespace support {

std::string built_rotulix() { return ROTULIX_BINARY; }

PrivateTree::PrivateTree(bool with_list_command) {
  root_ = dir_.path();
  bin_ = root_ + "/bin";
  tools_ = bin_ + "/libexec/rotulix";
  exe_ = bin_ + "/rotulix";
  arcs_ = root_ + "/arcs";
  ctl_ = root_ + "/ctl";
  namespace fs = std::filesystem;
  fs::create_directories(tools_);
  fs::create_directories(arcs_);
  fs::create_directories(ctl_);
  fs::copy_file(built_rotulix(), exe_);
  ::chmod(exe_.c_str(), 0755);

  // printf '%s\0' keeps every byte of every argument, newlines included.
  write_file(tools_ + "/pkunzip",
              "#!/bin/sh\n"
              "{ printf '%s\\0' \"${0##*/}\" \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } >> '" +
                  ctl_ + "/calls'\n"
                  "if [ -f '" + ctl_ + "/diz' ]; then cat '" + ctl_ + "/diz' > file_id.diz; fi\n"
                  "if [ -f '" + ctl_ + "/extra.sh' ]; then . '" + ctl_ + "/extra.sh'; fi\n"
                  "exit 0\n",
              0755);
  // The target is relative to the link's own directory. Started through a link, the script still
  // sees the link's name in $0, which is how one script records three programs.
  fs::create_symlink("pkunzip", tools_ + "/unrar");
  fs::create_symlink("pkunzip", tools_ + "/arj");
  if (with_list_command) {
    write_file(bin_ + "/listazip.bat",
                "#!/bin/sh\nif [ -f '" + ctl_ + "/list' ]; then cp '" + ctl_ + "/list' listazip.dat; fi\n", 0755);
  }
}

void PrivateTree::set_list(const std::string& bytes) const { write_file(ctl("list"), bytes); }
void PrivateTree::set_description(const std::string& bytes) const { write_file(ctl("diz"), bytes); }
void PrivateTree::set_extractor_script(const std::string& lines) const { write_file(ctl("extra.sh"), lines); }

std::vector<StandInCall> PrivateTree::calls() const {
  const std::string bytes = read_file(ctl("calls"));
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t nul; (nul = bytes.find('\0', start)) != std::string::npos; start = nul + 1) {
    fields.push_back(bytes.substr(start, nul - start));
  }
  // Calls share one file, so the argument count after each name marks where the next call starts:
  // the fields arj, 2, e, A.ARJ give one call with two arguments. The bound on i keeps a record
  // cut short from reading past the fields.
  std::vector<StandInCall> out;
  for (std::size_t i = 0; i + 1 < fields.size();) {
    StandInCall call{fields[i], {}};
    const std::size_t count = std::stoul(fields[i + 1]);
    i += 2;
    for (std::size_t k = 0; k < count && i < fields.size(); ++k) call.args.push_back(fields[i++]);
    out.push_back(std::move(call));
  }
  return out;
}

RunOptions PrivateTree::run_options(std::chrono::seconds deadline) const {
  RunOptions o;
  o.cwd = root_;
  o.env = env();
  // The carriage return acts as the Enter key that ends the typed path.
  o.input = arcs_ + "\r";
  o.deadline = deadline;
  return o;
}

RunResult PrivateTree::run(std::chrono::seconds deadline) const { return run_program({exe_}, run_options(deadline)); }

std::vector<std::string> PrivateTree::env() const {
  return {"PATH=/usr/bin:/bin", "LANG=C", "HOME=" + root_, "TERM=xterm"};
}

}  // namespace support
