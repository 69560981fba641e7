// Writes a stored RAR archive for the demo directory:
//   rotulix_make_rar 4|5 OUT.RAR STORED_NAME FILE [STORED_NAME FILE]...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "archive_writers/rar_writer.h"

int main(int argc, char** argv) {
  // argc is at least 5: program, format, output and one pair. A stored name without its file makes
  // argc - 3 odd.
  if (argc < 5 || (argc - 3) % 2 != 0 || (std::string(argv[1]) != "4" && std::string(argv[1]) != "5")) {
    std::cerr << "usage: rotulix_make_rar 4|5 OUT.RAR STORED_NAME FILE...\n";
    return 2;
  }
  std::vector<archive_writers::RarMember> members;
  for (int i = 3; i + 1 < argc; i += 2) {
    std::ifstream in(argv[i + 1], std::ios::binary);
    // Inputs are all read before the output is opened, so an unreadable one leaves an existing
    // OUT.RAR as it was.
    if (!in) {
      std::cerr << "rotulix_make_rar: cannot read " << argv[i + 1] << "\n";
      return 1;
    }
    std::ostringstream data;
    data << in.rdbuf();
    // The other fields keep their defaults: a regular, stored file whose CRC matches.
    members.push_back({argv[i], data.str()});
  }
  const std::string bytes = std::string(argv[1]) == "4" ? archive_writers::rar4_archive(members)
                                                        : archive_writers::rar5_archive(members);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good() ? 0 : 1;
}
