// The hostile names of the tests: archive names drawn from every byte a
// Linux file name may hold, with the pieces a shell would act on, each for
// one of our three extractors. The same seed gives the same names.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace support {

struct Extractor {
  const char* program;
  const char* prefix;  // the command prefix of the extractor table
  const char* ext;     // a spelling of its type after the first dot
  std::vector<std::string> args_before;
};

// The three extractors, as the extractor table names them.
extern const Extractor kExtractors[3];

struct Case {
  const Extractor* x;
  std::string name;
};

// `count` names from `seed`, each with the extractor whose type it has. With
// list_file, names that a list file can carry (no CR, no 0x1A, no LF at the end).
std::vector<Case> make_cases(unsigned seed, int count, bool list_file);

}  // namespace support
