#include "stale_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/ascii.h"

namespace extract {

namespace {

// Directory bytes per spelling at which reading the whole directory costs
// about as much as looking up each spelling of the name. Measured in fresh
// processes on ext4 with 8.3 names (some 37 bytes of directory an entry):
// the 512 spellings of "file_id.diz" cost 0.65-1.2 ms whatever the size;
// a read of the whole directory costs next to nothing at 10 entries, a
// little less than the spellings at 1,000 and 5-8 ms at 10,000. So the
// directory is read up to about 1,100 entries and the spellings are looked
// up past that: the search never costs more than the lookups.
constexpr off_t kBytesPerProbe = 80;
constexpr int kMaxProbedLetters = 16;

}  // namespace

bool remove_stale_file(const std::string& found, const std::string& name, std::string& error) {
  struct stat st;
  if (::lstat(found.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    error = "cannot look at the old " + found + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    // A folder in another case is no file of that name; in this case it
    // leaves nowhere to write.
    if (found != name) return true;
    error = "a directory named " + name + " is in the way";
    return false;
  }
  if (::unlink(found.c_str()) != 0 && errno != ENOENT) {
    error = "cannot remove the old " + found + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool remove_every_spelling(const std::string& name, std::string& error) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (base::is_ascii_letter(name[i])) letters.push_back(i);
  }
  const int dir_fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return remove_stale_file(name, name, error);
  const bool small_name = letters.size() <= kMaxProbedLetters;
  const off_t probes = off_t{1} << (small_name ? letters.size() : 0);
  struct stat dir;
  // Either way every spelling is covered: the cheaper one is taken.
  if (small_name && ::fstat(dir_fd, &dir) == 0 && dir.st_size > probes * kBytesPerProbe) {
    ::close(dir_fd);
    for (off_t mask = 0; mask < probes; ++mask) {
      std::string spelling = name;
      for (std::size_t k = 0; k < letters.size(); ++k) {
        char& c = spelling[letters[k]];
        c = ((mask >> k) & 1) != 0 ? base::ascii_upper(c) : base::ascii_lower(c);
      }
      if (!remove_stale_file(spelling, name, error)) return false;
    }
    return true;
  }
  // The entries read straight, without a DIR stream: a fresh process reads
  // one directory once, and the stream's own set-up costs three calls.
  std::vector<std::string> found;
  alignas(dirent64) char buffer[32768];
  for (;;) {
    const ssize_t n = ::getdents64(dir_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
      if (base::equal_ignoring_ascii_case(e->d_name, name)) found.emplace_back(e->d_name);
      at += e->d_reclen;
    }
  }
  ::close(dir_fd);
  for (const std::string& f : found) {
    if (!remove_stale_file(f, name, error)) return false;
  }
  return true;
}

}  // namespace extract
