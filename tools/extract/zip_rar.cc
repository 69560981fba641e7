#include "zip_rar.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "byte_source.h"
#include "handoff.h"
#include "member_data.h"
#include "member_match.h"
#include "rar_headers.h"

namespace extract {

namespace {

struct ArchiveFree {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveFree>;

std::string last_error(struct archive* a, const char* fallback) {
  const char* text = archive_error_string(a);
  return text != nullptr ? text : fallback;
}

bool is_regular(struct archive_entry* e) {
  return archive_entry_filetype(e) == AE_IFREG && archive_entry_hardlink(e) == nullptr &&
         archive_entry_symlink(e) == nullptr;
}

Outcome through_unzip(const std::string& stored_name, bool size_known, std::int64_t size, int fd) {
  const std::string unzip = find_program("unzip");
  if (unzip.empty()) {
    Outcome o = Outcome::failure("its zip method needs unzip, which is not on PATH");
    o.missing_program = "unzip";
    return o;
  }
  // "/dev/fd/4" is the archive we opened: unzip reads that very file, and a
  // name that unzip would take for a pattern or an option cannot misfire.
  HandoffResult r = run_handoff({unzip, "-p", "-qq", "/dev/fd/4", unzip_literal(stored_name)}, fd, 1);
  if (!r.started) return Outcome::failure("cannot start " + unzip);
  if (!r.data.stopped()) {
    if (!r.exited_zero) return Outcome::failure("unzip could not extract it (damaged archive?)");
    if (size_known && r.data.total() != static_cast<std::uint64_t>(size)) {
      return Outcome::failure("unzip gave " + std::to_string(r.data.total()) +
                              " bytes where the member holds " + std::to_string(size));
    }
  }
  Outcome o;
  o.ok = true;
  o.bytes = r.data.kept();
  return o;
}

// `expected_crc`: the CRC32 from the member's own RAR header, which
// libarchive does not check for a stored member.
Outcome read_member(struct archive* a, struct archive_entry* e, const std::string& stored_name,
                    int fd, std::optional<std::uint32_t> expected_crc) {
  if (archive_entry_is_data_encrypted(e)) return Outcome::failure("the member is encrypted");
  MemberData data;
  char buf[65536];
  for (;;) {
    const la_ssize_t n = archive_read_data(a, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      const std::string why = last_error(a, "damaged member");
      // libarchive names the zip methods it lacks this way; Info-ZIP has them.
      if ((archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP &&
          why.starts_with("Unsupported ZIP compression method") && data.total() == 0) {
        return through_unzip(stored_name, archive_entry_size_is_set(e) != 0,
                             archive_entry_size(e), fd);
      }
      return Outcome::failure(why);
    }
    if (!data.take(buf, static_cast<std::size_t>(n))) break;
  }
  if (expected_crc && !data.stopped() && *expected_crc != data.crc()) {
    return Outcome::failure("CRC error");
  }
  Outcome o;
  o.ok = true;
  o.bytes = data.kept();
  return o;
}

}  // namespace

Outcome extract_zip_rar(int fd, const std::string& wanted) {
  ::lseek(fd, 0, SEEK_SET);
  ArchivePtr a(archive_read_new());
  if (!a) return Outcome::failure("out of memory");
  archive_read_support_format_zip(a.get());
  archive_read_support_format_rar(a.get());
  archive_read_support_format_rar5(a.get());
  if (archive_read_open_fd(a.get(), fd, 65536) != ARCHIVE_OK) {
    return Outcome::failure(last_error(a.get(), "not a zip or rar archive"));
  }
  MemberChoice choice;
  Outcome chosen;
  bool saw_other_kind = false;
  bool rar_walked = false;
  std::vector<RarFileCrc> rar_crcs;
  for (long index = 0;; ++index) {
    struct archive_entry* e = nullptr;
    const int r = archive_read_next_header(a.get(), &e);
    if (r == ARCHIVE_EOF) break;
    if (r < ARCHIVE_WARN) return Outcome::failure(last_error(a.get(), "damaged archive"));
    const char* path = archive_entry_pathname(e);
    if (path == nullptr) path = archive_entry_pathname_utf8(e);
    if (path == nullptr) continue;
    const std::string name(path);
    const Match m = match_member(name, wanted);
    if (m == Match::kNone) continue;
    if (!is_regular(e)) {
      saw_other_kind = true;  // a link, device or folder is never made
      continue;
    }
    if (!choice.offer(index, m)) continue;
    std::optional<std::uint32_t> crc;
    const int format = archive_format(a.get()) & ARCHIVE_FORMAT_BASE_MASK;
    if (format == ARCHIVE_FORMAT_RAR || format == ARCHIVE_FORMAT_RAR_V5) {
      if (!rar_walked) {
        struct stat st;
        if (::fstat(fd, &st) == 0) {
          read_rar_file_crcs(FdSource(fd, static_cast<std::uint64_t>(st.st_size)), rar_crcs);
        }
        rar_walked = true;
      }
      const auto at = static_cast<std::size_t>(index);
      if (at < rar_crcs.size()) crc = rar_crcs[at].crc;
    }
    chosen = read_member(a.get(), e, name, fd, crc);
    if (m == Match::kTopLevel) return chosen;
  }
  if (!choice.found()) {
    return Outcome::failure(saw_other_kind ? "no such member that is a regular file"
                                           : "no such member");
  }
  return chosen;
}

}  // namespace extract
