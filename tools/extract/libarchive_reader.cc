/*
 * Sets up a libarchive handle for one format and opens it, on the whole file for zip or on a
 * window of it for RAR. The window is a set of callbacks sharing one heap-allocated Window, whose
 * position counts from the archive's start, so libarchive sees offset 0 where the signature
 * stands. The handle is owned by an ArchivePtr from its creation, so a failed open frees it.
 */
#include "libarchive_reader.h"

#include <archive.h>

#include <algorithm>
#include <cstdio>

#include "libarchive_open.h"
#include "read_at.h"

namespace extract {

namespace {

// The archive's bytes from `base` on, as libarchive's read, skip and seek
// callbacks want them.
struct Window {
  // Borrowed: window_close frees the Window but does not close this.
  int fd;
  std::uint64_t base;
  std::uint64_t size;  // from base to the file's end
  std::uint64_t pos = 0;
  char buf[65536] = {};
};

la_ssize_t window_read(struct archive*, void* data, const void** out) {
  auto* w = static_cast<Window*>(data);
  *out = w->buf;
  // A seek may leave pos beyond size, and the subtraction below would then wrap around. Returning
  // 0 tells libarchive that the data have ended.
  if (w->pos >= w->size) return 0;
  const std::uint64_t want = std::min<std::uint64_t>(sizeof w->buf, w->size - w->pos);
  const long long n = read_some_at(w->fd, w->base + w->pos, w->buf, static_cast<std::size_t>(want));
  if (n < 0) return -1;
  // Moves by what was read, which may be less than was asked for.
  w->pos += static_cast<std::uint64_t>(n);
  return static_cast<la_ssize_t>(n);
}

la_int64_t window_seek(struct archive*, void* data, la_int64_t offset, int whence) {
  auto* w = static_cast<Window*>(data);
  // Any whence other than SEEK_SET and SEEK_CUR counts from the end: with size 1000, an offset of
  // -22 gives 978.
  const auto from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<la_int64_t>(w->pos)
                                                                : static_cast<la_int64_t>(w->size);
  const la_int64_t to = from + offset;
  if (to < 0) return ARCHIVE_FATAL;
  w->pos = static_cast<std::uint64_t>(to);
  return to;
}

la_int64_t window_skip(struct archive*, void* data, la_int64_t request) {
  auto* w = static_cast<Window*>(data);
  // A skip stops at the end: at pos 900 of 1000, a request for 300 moves 100 and returns 100.
  const auto left = static_cast<la_int64_t>(w->pos < w->size ? w->size - w->pos : 0);
  const la_int64_t n = request < left ? request : left;
  w->pos += static_cast<std::uint64_t>(n);
  return n;
}

int window_close(struct archive*, void* data) {
  delete static_cast<Window*>(data);
  return ARCHIVE_OK;
}

}  // namespace

int open_archive_window(struct archive* a, int fd, std::uint64_t base, std::uint64_t size) {
  // The size passed in is the file's end, while the Window holds a length, so base must not exceed
  // size: 5000 with base 512 gives 4488. libarchive runs window_close when it closes the archive,
  // which deletes this object.
  auto* w = new Window{fd, base, size - base, 0, {}};
  archive_read_set_callback_data(a, w);
  archive_read_set_read_callback(a, window_read);
  archive_read_set_seek_callback(a, window_seek);
  archive_read_set_skip_callback(a, window_skip);
  archive_read_set_close_callback(a, window_close);
  return archive_read_open1(a);
}

void ArchiveFree::operator()(struct archive* a) const { archive_read_free(a); }

std::string libarchive_error(struct archive* a, const char* fallback) {
  const char* text = archive_error_string(a);
  return text != nullptr ? text : fallback;
}

ArchivePtr open_libarchive(int fd, std::uint64_t offset, std::uint64_t size, LibarchiveFormat format,
                           std::string& error) {
  ArchivePtr a(archive_read_new());
  if (!a) {
    error = "out of memory";
    return nullptr;
  }
  int r;
  if (format == LibarchiveFormat::kRar) {
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    r = open_archive_window(a.get(), fd, offset, size);
  } else {
    if (format == LibarchiveFormat::kZip) {
      archive_read_support_format_zip(a.get());
    } else {
      archive_read_support_format_zip_streamable(a.get());
    }
    // The offset is not used for either zip format.
    r = open_whole_archive(a.get(), fd, size);
  }
  if (r != ARCHIVE_OK) {
    // The text belongs to the handle, so it is copied into error before the return frees the
    // handle.
    error = libarchive_error(a.get(), "not an archive libarchive reads");
    return nullptr;
  }
  return a;
}

}  // namespace extract
