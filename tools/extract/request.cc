/*
 * Turns the argument list into a Request: the program name picks a row of the format table, and
 * that row decides whether a command letter must stand before the archive. The checks run in order
 * and stop at the first failure, so after a false return `out` may be partly filled.
 */
#include "request.h"

namespace extract {

namespace {

std::string base_name(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool is_one_of(std::string_view word, std::string_view letters) {
  // The size test comes first so that word[0] is not read from an empty argument.
  return word.size() == 1 &&
         (letters.find(word[0]) != std::string_view::npos);
}

}  // namespace

bool is_plain_name(std::string_view name) {
  // A NUL is refused because a C call taking the name would end it there.
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool parse_request(const std::vector<std::string>& args, Request& out, std::string& error) {
  out = Request{};
  out.program = args.empty() ? std::string("pkunzip") : base_name(args[0]);
  const FormatRow* row = row_for_program(out.program);
  if (row == nullptr) {
    std::string names;
    const auto rows = format_table();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      names += (i == 0 ? "" : i + 1 == rows.size() ? " and " : ", ") + std::string(rows[i].program);
    }
    error = "started as '" + out.program + "': answers only to " + names;
    return false;
  }
  out.tool = row->tool;
  const std::string usage =
      "usage: " + out.program + (row->command.empty() ? "" : " " + std::string(row->command)) + " ARCHIVE NAME...";
  // The command letter: x (with paths) and e (without) both land every
  // member in the current directory here, as the callers want.
  const std::size_t first = row->command.empty() ? 1 : 2;  // index of the archive argument
  if (!row->command.empty() && (args.size() < 2 || !is_one_of(args[1], row->letters))) {
    error = usage;
    return false;
  }
  // The program, any command letter, the archive and at least one name: with a letter `first` is
  // 2, so four arguments are needed, and without one three.
  if (args.size() < first + 2) {
    error = usage;
    return false;
  }
  out.archive = args[first];
  out.names.assign(args.begin() + static_cast<std::ptrdiff_t>(first) + 1, args.end());
  for (const auto& name : out.names) {
    if (!is_plain_name(name)) {
      error = "'" + name + "': a member is written under a plain file name, without a path";
      return false;
    }
  }
  return true;
}

}  // namespace extract
