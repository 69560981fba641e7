#include "host/windows/cmd_line.h"

#include "base/command_line.h"

namespace host::windows {
namespace {

bool cmd_literal(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == '+' || c == ',' || c == '@' || c == '=' || c == '/' || c == '\\' || c == ':' || c >= 0x80;
}

}  // namespace

std::string quote_argument(std::string_view word) {
  if (!word.empty() && word.find_first_of(" \t\"") == std::string_view::npos) return std::string(word);
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::string argument_line(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += quote_argument(word);
  }
  return line;
}

bool cmd_can_carry(std::string_view word) {
  for (const char c : word) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '%' || c == '"' || c == '!' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::string protect_for_cmd(std::string_view word) {
  bool plain = !word.empty();
  for (const char c : word) plain = plain && cmd_literal(static_cast<unsigned char>(c));
  if (plain) return std::string(word);
  // A trailing backslash would escape the closing quote for the program.
  std::string out = "\"" + std::string(word);
  std::size_t backslashes = 0;
  while (backslashes < word.size() && word[word.size() - 1 - backslashes] == '\\') ++backslashes;
  out.append(backslashes, '\\');
  return out + "\"";
}

CmdStart plan_cmd_start(std::string_view shell_line) {
  const std::optional<std::vector<std::string>> words = base::plain_command_words(shell_line);
  if (!words) return {"\"" + std::string(shell_line) + "\"", {}};
  for (const std::string& word : *words) {
    if (!cmd_can_carry(word)) return {std::nullopt, *words};
  }
  std::string line;
  for (const std::string& word : *words) {
    if (!line.empty()) line += ' ';
    line += protect_for_cmd(word);
  }
  return {"\"" + line + "\"", {}};
}

}  // namespace host::windows
