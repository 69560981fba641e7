// The in-process floor: the whole job of a run, in one process that starts
// no extractor. In DIR it runs the list command once (`sh -c listazip.bat`,
// as Rotulix does), then for every name of listazip.dat whose type tag one
// of our extractors reads, it runs that extractor's whole call in-process
// (the same argument vector Rotulix's command line gives it), reads the
// file_id.diz written, deletes it and appends one line to listabbs.txt: the
// name, then the description's lines joined by spaces, or the text Rotulix
// writes for an archive without one. What a run costs above this is the
// price of starting processes. The directory's names are read once and
// handed to the extractor's stale-name search, as a long-lived caller does,
// so that proof costs one look-up a call. An ARJ member still costs a
// process: our extractor hands its decoding to the packaged arj. At its end
// it prints, for each extractor name, the calls made and the nanoseconds
// they took (the call, the read and the deletion), one line a name.
//
//   in_process_floor DIR
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/ascii.h"
#include "call.h"
#include "stale_files.h"

extern char** environ;

namespace {

constexpr char kDescription[] = "file_id.diz";
constexpr char kMissing[] = " Sin descripci\xa2n";

std::string folded(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = base::ascii_lower(c);
  return out;
}

// The directory's names by their case-folded spelling, read once. A name
// handed out is forgotten: the caller removes it, and the only file a call
// writes is the description, which this loop deletes before the next call.
class KeptNames : public extract::DirectoryNames {
 public:
  bool read(const char* dir) {
    DIR* d = ::opendir(dir);
    if (d == nullptr) return false;
    while (const dirent* e = ::readdir(d)) names_[folded(e->d_name)].emplace_back(e->d_name);
    ::closedir(d);
    return true;
  }

  bool matches(const std::string& name, std::vector<std::string>& out) override {
    const auto it = names_.find(folded(name));
    if (it == names_.end()) return true;
    out = std::move(it->second);
    names_.erase(it);
    return true;
  }

 private:
  std::unordered_map<std::string, std::vector<std::string>> names_;
};

// The extractor call Rotulix's command line makes for `name`, or none. The
// type tag: the three characters after the first dot, any case.
std::vector<std::string> call_for(const std::string& name) {
  const auto dot = name.find('.');
  const std::string tag = folded(dot == std::string::npos ? name.substr(0, 3) : name.substr(dot + 1, 3));
  if (tag == "zip") return {"pkunzip", name, kDescription};
  if (tag == "rar") return {"unrar", "x", name, kDescription};
  if (tag == "arj") return {"arj", "e", name, kDescription};
  return {};
}

bool run_list_command() {
  char sh[] = "sh", dash_c[] = "-c", line[] = "listazip.bat";
  char* argv[] = {sh, dash_c, line, nullptr};
  pid_t pid;
  if (::posix_spawnp(&pid, "sh", nullptr, nullptr, argv, environ) != 0) return false;
  int status;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The description as one listing line's text: its lines joined by spaces.
std::string description_text() {
  std::ifstream in(kDescription, std::ios::binary);
  if (!in) return kMissing;
  std::string text, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += ' ';
    text += line;
  }
  return text;
}

long long now_ns() {
  struct timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

struct Spent {
  long calls = 0;
  long long ns = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: in_process_floor DIR\n");
    return 2;
  }
  if (::chdir(argv[1]) != 0 || !run_list_command()) {
    std::perror(argv[1]);
    return 1;
  }
  std::ifstream list("listazip.dat", std::ios::binary);
  std::FILE* out = std::fopen("listabbs.txt", "wb");
  KeptNames names;
  if (!list || out == nullptr || !names.read(".")) {
    std::perror("listazip.dat, listabbs.txt");
    return 1;
  }
  extract::set_up_process();
  extract::take_names_from(&names);
  std::map<std::string, Spent> spent;
  for (std::string name; std::getline(list, name);) {
    if (!name.empty() && name.back() == '\r') name.pop_back();
    const std::vector<std::string> call = call_for(name);
    std::string text = kMissing;
    if (!call.empty()) {
      const long long start = now_ns();
      extract::run_call(call);
      text = description_text();
      ::unlink(kDescription);
      Spent& s = spent[call.front()];
      ++s.calls;
      s.ns += now_ns() - start;
    }
    std::fprintf(out, "%s%s\r\n", name.c_str(), text.c_str());
  }
  if (std::fclose(out) != 0) {
    std::perror("listabbs.txt");
    return 1;
  }
  for (const auto& [program, s] : spent) std::printf("%s %ld %lld\n", program.c_str(), s.calls, s.ns);
  return 0;
}
