#include "listing/archive_dispatch.h"

#include "listing/description_reader.h"
#include "listing/steps.h"

namespace listing {

std::optional<Extractor> find_extractor(std::string_view tag) {
  for (const Extractor& row : kExtractors) {
    if (base::text_compare(tag, row.tag) == 0) return row;
  }
  return std::nullopt;
}

base::Text type_tag(std::string_view archive_name) {
  // Names on this host may hold several dots (juego.v2.zip): the last one
  // gives the tag when that names an extractor. Otherwise the first one
  // does, as it always has, so that PACK.ZIP.OLD stays a zip.
  const std::size_t last = archive_name.rfind('.');
  if (last != std::string_view::npos) {
    base::Text tag = base::lower_case(archive_name.substr(last + 1, 3));
    if (find_extractor(tag)) return tag;
  }
  const auto dot = static_cast<long>(base::text_find(archive_name, "."));
  return base::lower_case(base::text_substring(archive_name, dot + 1, 3));
}

void dispatch_archive(Services& s, std::string_view archive_name) {
  s.traps.step(steps::kTypeTag, [&] { s.state.type_tag = type_tag(archive_name); });
  const std::optional<Extractor> row = find_extractor(s.state.type_tag);
  if (!row) return;

  s.traps.step(steps::kBuildExtractCommand, [&] {
    s.state.extract_command = base::text_concat(
        base::text_concat(row->prefix, s.files.commands.protect_word(archive_name)), kExtractSuffix);
  });
  s.state.description_pending = true;
  s.traps.step(steps::kRunExtractor, [&] { s.files.commands.run_command(s.state.extract_command); });
  read_description(s, archive_name);
}

}  // namespace listing
