/*
 * Builds test archives from name and data pairs, and gives the words that start an extractor for
 * each kind. RAR bytes come from the in-process writers; zip and arj members are staged as real
 * files and packed by the system's tools.
 */
#include "support/archive_maker.h"

#include <stdexcept>
#include <sys/stat.h>

#include "archive_writers/rar_writer.h"
#include "support/tool_run.h"

namespace support {

const char* kind_name(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::kZip: return "zip";
    case ArchiveKind::kArj: return "arj";
    case ArchiveKind::kRar4: return "rar4";
    case ArchiveKind::kRar5: return "rar5";
  }
  return "?";
}

std::vector<std::string> extractor_words(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::kZip: return {"pkunzip"};
    case ArchiveKind::kArj: return {"arj", "e"};
    // Both RAR kinds land here.
    default: return {"unrar", "x"};
  }
}

void make_archive(ArchiveKind kind, const std::string& archive, const Members& members) {
  if (kind == ArchiveKind::kRar4 || kind == ArchiveKind::kRar5) {
    std::vector<archive_writers::RarMember> rar;
    for (const auto& [name, data] : members) rar.push_back({name, data});
    write_file(archive, kind == ArchiveKind::kRar4 ? archive_writers::rar4_archive(rar) : archive_writers::rar5_archive(rar));
    return;
  }
  ScratchDir stage;
  std::vector<std::string> argv = kind == ArchiveKind::kZip
      ? std::vector<std::string>{"/usr/bin/zip", "-q", "-X", archive}
      : std::vector<std::string>{"/usr/bin/arj", "a", "-+", "-y", "-i", archive};
  for (const auto& [name, data] : members) {
    // Parents come first, as mkdir makes one level: "a/b/c" makes "a", then "a/b". Its result is
    // ignored, so a directory shared with an earlier member does no harm.
    for (std::size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
      ::mkdir((stage / name.substr(0, slash)).c_str(), 0755);
    }
    write_file(stage / name, data);
    argv.push_back(name);
  }
  RunOptions o;
  // Member names in argv are relative to the stage, so the tool must run there; a relative archive
  // path would resolve there too.
  o.cwd = stage.path();
  o.env = env_with_path("/usr/bin:/bin");
  const RunResult r = run_program(argv, o);
  if (r.exit_status != 0) throw std::runtime_error("cannot make " + archive + ": " + r.out + r.err);
}

}  // namespace support
