// Writes an extracted member into the current directory under the wanted
// name, as a fresh regular file that has no name until it is complete: an
// unnamed file (O_TMPFILE) linked in once written, so that an extractor
// killed at any point leaves nothing; where the file system lacks unnamed
// files, or the kernel gives no way to link one, a temporary file created
// exclusively beside it and renamed. A name
// that appears meanwhile is never replaced nor followed: it is removed as
// stale and the link tried again, a few times.
#pragma once

#include <string>
#include <string_view>

namespace extract {

// Writes `bytes` as `name`. Returns false with a reason on failure, leaving
// no file of that name and no temporary file behind; `failed_errno`, when
// given, is set to the errno of the call that failed (0 for none).
bool write_member(const std::string& name, std::string_view bytes, std::string& error, int* failed_errno = nullptr);

// Whether a write failed for a reason of the host, not of the member or of
// the name: no space, no quota left, a read-only file system, an I/O error.
bool is_host_fault(int err);

}  // namespace extract
