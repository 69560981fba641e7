#include "request.h"

namespace extract {

namespace {

std::string base_name(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool is_one_of(std::string_view word, std::string_view letters) {
  return word.size() == 1 &&
         (letters.find(word[0]) != std::string_view::npos);
}

}  // namespace

bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool parse_request(const std::vector<std::string>& args, Request& out, std::string& error) {
  out = Request{};
  out.program = args.empty() ? std::string("pkunzip") : base_name(args[0]);
  std::size_t first;  // index of the archive argument
  if (out.program == "pkunzip") {
    out.tool = Tool::kPkunzip;
    first = 1;
  } else if (out.program == "unrar" || out.program == "arj") {
    out.tool = out.program == "unrar" ? Tool::kUnrar : Tool::kArj;
    // The command letter: x (with paths) and e (without) both land every
    // member in the current directory here, as the callers want.
    if (args.size() < 2 || !is_one_of(args[1], "xXeE")) {
      error = "usage: " + out.program + (out.tool == Tool::kUnrar ? " x" : " e") +
              " ARCHIVE NAME...";
      return false;
    }
    first = 2;
  } else {
    error = "started as '" + out.program + "': answers only to pkunzip, unrar and arj";
    return false;
  }
  if (args.size() < first + 2) {
    error = "usage: " + out.program +
            (out.tool == Tool::kPkunzip ? "" : out.tool == Tool::kUnrar ? " x" : " e") +
            " ARCHIVE NAME...";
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
