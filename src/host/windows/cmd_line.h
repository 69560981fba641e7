// Command lines on Windows, where a program gets one line and splits it
// itself: the C runtime's rules for the arguments of a program started
// directly, and what cmd.exe can carry to the program it starts.
//
// The listing builder protects the archive name with protect_for_cmd, so
// its lines are plain: words of bytes cmd.exe takes as they are, or words
// between double quotes, separated by single blanks. Such a line goes to
// cmd.exe unchanged; when a word of it is one that cmd.exe cannot carry
// unchanged (a '%' expands even inside quotes, a '!' where delayed
// expansion is on, a '"' ends the quotes), the program starts directly
// with the same words instead, as the plain-line start on Linux does.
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
// part of a word (letters, digits, bytes from 0x80, and . _ - + , @ = / \ :),
// else between double quotes, inside which & | < > ^ ( ) ; and blanks are
// literal, written as the C runtime splits it back (quote_argument's
// escapes), so that a word cmd.exe cannot carry still reads back whole.
std::string protect_for_cmd(std::string_view word);

// The words of a plain line: words as protect_for_cmd writes them,
// separated by single blanks, the first one unquoted; nullopt for any
// other line, which only cmd.exe can read.
std::optional<std::vector<std::string>> plain_line_words(std::string_view line);

// How to start a "/C" line: through cmd.exe (its "/S /C" argument, the line
// between quotes), or, when a word of a plain line is one cmd.exe cannot
// carry, its words started directly.
struct CmdStart {
  std::optional<std::string> cmd_line;       // what follows "/S /C " (quotes included)
  std::vector<std::string> direct_words;     // when cmd_line is none
};
CmdStart plan_cmd_start(std::string_view line);

}  // namespace host::windows
