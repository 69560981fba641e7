// Command lines on Windows, where a program gets one line and splits it
// itself: the C runtime's rules for the arguments of a program started
// directly, and what cmd.exe can carry to the program it starts.
//
// The listing builder writes an extractor's line for the POSIX shell (the
// archive name between single quotes when it needs protection). Such a
// plain line is split back into its words here and given to cmd.exe with
// the words protected its way (double quotes); a word that cmd.exe cannot
// carry unchanged (a '%' expands even inside quotes, a '"' ends them) makes
// the program start directly with the same words instead, as the plain
// line start on Linux does.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::windows {

// The word as the C runtime's argument splitting gives it back whole:
// unchanged when it has no blank, tab or '"' and is not empty, else between
// double quotes with each '"' and the backslashes before one or before the
// closing quote doubled.
std::string quote_argument(std::string_view word);
// The words as one line of such arguments, separated by blanks.
std::string argument_line(const std::vector<std::string>& words);

// Whether cmd.exe hands the word to the program unchanged when it is
// protected by protect_for_cmd: no '%', '"', '!' or control byte.
bool cmd_can_carry(std::string_view word);
// The word for cmd.exe: unchanged when every byte is one cmd takes as
// part of a word (letters, digits, and . _ - + , @ = / \ :), else between
// double quotes, inside which & | < > ^ ( ) ; and blanks are literal.
std::string protect_for_cmd(std::string_view word);

// How to start a "/C" line through the interpreter: either the line for
// cmd.exe (its /S /C argument), or the words to start directly.
struct CmdStart {
  std::optional<std::string> cmd_line;       // what follows "/S /C " (quotes included)
  std::vector<std::string> direct_words;     // when cmd_line is none
};
CmdStart plan_cmd_start(std::string_view shell_line);

}  // namespace host::windows
