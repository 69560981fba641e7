#include "base/directories.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/case_blind_lookup.h"
#include "base/code_page.h"
#include "base/failure_codes.h"
#include "base/file_names.h"

namespace base {
namespace {

bool not_found(Failure f) { return f == Failure::kFileNotFound || f == Failure::kPathNotFound; }

}  // namespace

void Directories::delete_file(std::string_view name) {
  if (const ErrorCode code = try_delete_file(name)) raise_error(code);
}

ErrorCode Directories::try_delete_file(std::string_view name) {
  CheckedName checked;
  if (const ErrorCode code = check_name(fs_, name, /*wildcards_forbidden=*/false, checked)) return code;
  // The lookup's own look at the name as given is its status, or its
  // failure when no other spelling is found either.
  const CaseBlindName found = resolve_case(fs_, checked.path);
  const std::string& path = found.path;
  FileStatus status;
  if (path == checked.path) {
    if (found.as_given != Failure::kNone) return delete_code(found.as_given);
    status = found.status;
  } else if (const Failure f = fs_.status(path, status); f != Failure::kNone) {
    return delete_code(f);
  }
  // Only a plain file counts: not a directory, not a hidden (dot) file, and
  // not a link, which is never followed to decide.
  if (status.link || status.kind != FileKind::kRegular || last_part(path, fs_.name_rules().separator).starts_with('.')) {
    return code::kFileNotFound;
  }
  if (files_.holds(checked.full_name)) return code::kFileAlreadyOpen;
  if (status.read_only) return code::kPathFileAccessError;
  const Failure removed = fs_.remove_file(path);
  return removed == Failure::kNone ? 0 : delete_code(removed);
}

void Directories::change_directory(std::string_view name) {
  const std::string path = system_path(name, fs_.name_rules());
  // A NUL would cut the name short on its way to the system.
  if (path.empty() || path.find('\0') != std::string::npos) raise_error(code::kPathNotFound);
  Failure f = fs_.change_directory(path);
  if (f == Failure::kNone) return;

  // Not found as given: the case-blind lookup, then, for a typed name with
  // bytes from 0x80 up on a UTF-8 host, the name read as code page 437.
  std::vector<std::string> candidates;
  if (std::string r = resolve_case(fs_, path).path; r != path) candidates.push_back(std::move(r));
  const bool high_bytes = std::any_of(path.begin(), path.end(),
                                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (high_bytes && fs_.names_are_utf8()) {
    std::string utf8 = cp437_to_utf8(path);
    std::string r = resolve_case(fs_, utf8).path;
    candidates.push_back(utf8);
    if (r != utf8) candidates.push_back(std::move(r));
  }
  for (const std::string& candidate : candidates) {
    if (!not_found(f)) break;
    const Failure g = fs_.change_directory(candidate);
    if (g == Failure::kNone) return;
    if (!not_found(g)) f = g;
  }
  raise_error(change_directory_code(f));
}

}  // namespace base
