#include "support/hostile_names.h"

namespace support {

const Extractor kExtractors[3] = {{"pkunzip", "pkunzip ", "zip", {}},
                                 {"unrar", "unrar x ", "RaR", {"x"}},
                                 {"arj", "arj e ", "ARJ", {"e"}}};

namespace {

// Pieces that would do something if the shell saw them unprotected: each
// would make the file CANARY in the archive directory, or run or expand.
const char* const kFragments[] = {
    "$(touch CANARY)", "`touch CANARY`", ";touch CANARY", "&touch CANARY&", "|touch CANARY",
    ">CANARY", "<CANARY", "';touch CANARY;'", "\";touch CANARY;\"", "\\'$(touch CANARY)\\'",
    "${IFS}", "$HOME", "$0", "$$", "$1", "*", "?", "[a-z]", "~", "{a,b}", "#", "!!", "\\",
    "'", "\"", "'\\''", "\\\n", " ", "\t", "\n", "-", "--", "=", "%", "^", "(", ")", "&&", "||",
};

// A name of `length` bytes or so: pieces and bytes from the whole range a
// file name may hold (no NUL, no '/'), then the first dot and the type,
// then anything again. When the name must travel in a list file it can
// carry no CR and no 0x1A, and cannot end in LF (the CR LF after it would
// then be ordinary bytes).
std::string make_name(std::mt19937& rng, int& next_byte, const Extractor& x, bool list_file) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Every name takes the next byte of a cycle through 1..255, so that all
  // of them are used; the other pieces are drawn at random.
  auto piece = [&](bool dots_allowed, bool next = false) {
    std::string s;
    switch (next ? 4 : pick(5)) {
      case 4: s = std::string(1, static_cast<char>(next_byte++ % 255 + 1)); break;
      case 0: s = kFragments[pick(std::size(kFragments))]; break;
      case 1: s = std::string(1, static_cast<char>(0x80 + pick(128))); break;
      case 2: s = std::string(1, static_cast<char>(1 + pick(31))); break;
      default: s = std::string(1, static_cast<char>(0x20 + pick(0x60))); break;
    }
    std::string out;
    for (char c : s) {
      if (c == '/' || (!dots_allowed && c == '.')) continue;
      if (list_file && (c == '\r' || c == '\x1a')) continue;
      out += c;
    }
    return out;
  };
  std::string name = pick(4) == 0 ? "-" : "";
  name += piece(false, true);
  for (int i = pick(6); i >= 0; --i) name += piece(false);
  name += std::string(".") + x.ext;
  for (int i = pick(4); i > 0; --i) name += piece(true);
  if (list_file) {
    while (!name.empty() && name.back() == '\n') name.pop_back();
  }
  return name;
}

}  // namespace

std::vector<Case> make_cases(unsigned seed, int count, bool list_file) {
  std::mt19937 rng(seed);
  int next_byte = 0;
  std::vector<Case> cases;
  while (static_cast<int>(cases.size()) < count) {
    const Extractor& x = kExtractors[rng() % 3];
    cases.push_back({&x, make_name(rng, next_byte, x, list_file)});
  }
  return cases;
}

}  // namespace support
