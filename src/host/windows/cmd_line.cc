/*
 * Turns words into command lines and back. protect_for_cmd writes a word for a line cmd.exe reads,
 * quote_argument one for a program's argument line, and both share always_quoted. In the other
 * direction plan_cmd_start has plain_line_words split a line, and picks the direct start when
 * cmd_can_carry refuses a word. quoted_word has to undo what always_quoted writes, so the two
 * change together.
 */
#include "host/windows/cmd_line.h"

namespace host::windows {
namespace {

bool cmd_literal(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == '+' || c == ',' || c == '@' || c == '=' || c == '/' || c == '\\' || c == ':' || c >= 0x80;
}

bool all_literal(std::string_view word) {
  for (const char c : word) {
    if (!cmd_literal(static_cast<unsigned char>(c))) return false;
  }
  // An empty word is not literal: protect_for_cmd then writes it as "", and plain_line_words turns
  // down a line that starts with a blank.
  return !word.empty();
}

// The word quoted as the C runtime splits it back, quotes always.
std::string always_quoted(std::string_view word) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean: in a\"b the one
    // before the quote becomes 1 * 2 + 1 = 3, while in a\b it stays one.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

// One quoted word of a plain line from at (its opening quote), as the C
// runtime reads it; at is left past the closing quote. nullopt when there
// is none.
std::optional<std::string> quoted_word(std::string_view line, std::size_t& at) {
  std::string word;
  for (++at; at < line.size();) {
    std::size_t backslashes = 0;
    while (at < line.size() && line[at] == '\\') ++backslashes, ++at;
    if (at == line.size()) return std::nullopt;
    if (line[at] != '"') {
      word.append(backslashes, '\\');
      word += line[at++];
      continue;
    }
    // Three backslashes before a quote give one backslash and a literal quote; two give one
    // backslash and end the word.
    word.append(backslashes / 2, '\\');
    ++at;
    if (backslashes % 2 == 1) {
      word += '"';
      continue;
    }
    return word;
  }
  return std::nullopt;
}

}  // namespace

std::string quote_argument(std::string_view word) {
  if (!word.empty() && word.find_first_of(" \t\"") == std::string_view::npos) return std::string(word);
  return always_quoted(word);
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
  if (all_literal(word)) return std::string(word);
  return always_quoted(word);
}

std::optional<std::vector<std::string>> plain_line_words(std::string_view line) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < line.size();) {
    if (line[at] == '"') {
      if (words.empty()) return std::nullopt;  // the program's name stands unquoted
      std::optional<std::string> word = quoted_word(line, at);
      if (!word) return std::nullopt;
      words.push_back(std::move(*word));
    } else {
      const std::size_t end = std::min(line.find(' ', at), line.size());
      if (!all_literal(line.substr(at, end - at))) return std::nullopt;
      words.emplace_back(line.substr(at, end - at));
      at = end;
    }
    if (at == line.size()) break;
    // Words are separated by one blank, and the line does not end in one.
    if (line[at] != ' ' || at + 1 == line.size() || line[at + 1] == ' ') return std::nullopt;
    ++at;
  }
  if (words.empty()) return std::nullopt;
  return words;
}

CmdStart plan_cmd_start(std::string_view line) {
  if (const std::optional<std::vector<std::string>> words = plain_line_words(line)) {
    for (const std::string& word : *words) {
      // One such word is enough, and it stood quoted in the line, as all_literal lets none of
      // these bytes through: tool "50%" starts directly with the words tool and 50%.
      if (!cmd_can_carry(word)) return {std::nullopt, *words};
    }
  }
  return {"\"" + std::string(line) + "\"", {}};
}

}  // namespace host::windows
