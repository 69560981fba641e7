// A program that records how it was started: into the file named by
// RECORD, its arguments from argv[0] on, then its environment, each
// string followed by a NUL, an empty string between the two. Its exit
// status comes from its arguments, so that a caller can see it too.
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

int main(int argc, char** argv) {
  const char* path = std::getenv("RECORD");
  if (path == nullptr) return 99;
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return 98;
  unsigned long sum = static_cast<unsigned long>(argc);
  for (int i = 0; i < argc; ++i) {
    std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, out);
    for (const char* p = argv[i]; *p != '\0'; ++p) sum = sum * 31 + static_cast<unsigned char>(*p);
  }
  std::fputc('\0', out);
  for (char** e = environ; *e != nullptr; ++e) std::fwrite(*e, 1, std::strlen(*e) + 1, out);
  if (std::fclose(out) != 0) return 97;
  return static_cast<int>(sum % 90);
}
