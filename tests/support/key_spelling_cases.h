// The terminal spellings of the keys as a table of cases: the bytes a
// terminal sends and the key they decode to, the timeout that settles a
// lone Esc included. The key decoder's own tests decode every case, and the
// key decoder fuzz target decodes them after its arbitrary bytes, so that
// a change of a spelling cannot leave the fuzz target's oracle behind.
#pragma once

#include <string_view>
#include <vector>

#include "base/keys.h"

namespace support {

struct KeySpelling {
  std::string_view bytes;
  base::KeyKind want;
};

inline const std::vector<KeySpelling>& key_spelling_cases() {
  using base::KeyKind;
  static const std::vector<KeySpelling> kCases = {
      {"\x1b[D", KeyKind::kLeft},        {"\x1bOD", KeyKind::kLeft},
      {"\x1b[C", KeyKind::kRight},       {"\x1bOC", KeyKind::kRight},
      {"\x1b[A", KeyKind::kUp},          {"\x1b[B", KeyKind::kDown},
      {"\x1b[H", KeyKind::kHome},        {"\x1bOH", KeyKind::kHome},
      {"\x1b[1~", KeyKind::kHome},       {"\x1b[7~", KeyKind::kHome},
      {"\x1b[F", KeyKind::kEnd},         {"\x1bOF", KeyKind::kEnd},
      {"\x1b[4~", KeyKind::kEnd},        {"\x1b[8~", KeyKind::kEnd},
      {"\x1b[2~", KeyKind::kInsert},     {"\x1b[3~", KeyKind::kDelete},
      {"\x1b[1;5D", KeyKind::kWordLeft}, {"\x1b[1;5C", KeyKind::kWordRight},
      {"\x1b[5D", KeyKind::kWordLeft},   {"\x1b[5C", KeyKind::kWordRight},
      {"\x1bOd", KeyKind::kWordLeft},    {"\x1bOc", KeyKind::kWordRight},
      {"\x1bO5D", KeyKind::kWordLeft},   {"\x1b[1;2D", KeyKind::kLeft},
      {"\x1b[1;5F", KeyKind::kCtrlEnd},  {"\x1b[4;5~", KeyKind::kCtrlEnd},
      {"\x1b[8;5~", KeyKind::kCtrlEnd},  {"\x1b[8^", KeyKind::kCtrlEnd},
      {"\x1b[5F", KeyKind::kCtrlEnd},
      {"\x1b", KeyKind::kEscape},        {"\r", KeyKind::kEnter},
      {"\n", KeyKind::kEnter},           {"\x1bOM", KeyKind::kEnter},
      {"\x7f", KeyKind::kBackspace},     {"\x08", KeyKind::kBackspace},
      {"\t", KeyKind::kTab},             {"\x03", KeyKind::kBreak},
      {"\x1c", KeyKind::kBreak},         {"\x1bOP", KeyKind::kOther},
      {"\x1b[15~", KeyKind::kOther},     {"\x1b[[A", KeyKind::kOther},
      {"\x1b[Z", KeyKind::kOther},       {"\x1b[5~", KeyKind::kOther},
      {"\x01", KeyKind::kOther},         {"\x1b[12;40R", KeyKind::kNone},
      {"\x1b[?1;2c", KeyKind::kOther},
  };
  return kCases;
}

}  // namespace support
