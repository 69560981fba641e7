// The reply editor fed arbitrary keys, and the reply rules applied to every
// line it ends. After every key the editor must be sound (at most 4,096 bytes,
// the position within the line) and the key must have done what its row of
// the editing table says; every line ended with Enter must become the value
// that a plain model of the reply rules gives, never longer than the line.
// Bytes below 0x20 stand for the editor's key kinds, the others for
// character keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/keys.h"
#include "base/reply_editor.h"
#include "base/reply_rules.h"

namespace {

using base::Key;
using base::KeyKind;
using Outcome = base::ReplyEditor::Outcome;

void check(bool ok) {
  if (!ok) std::abort();
}

constexpr int kKinds = static_cast<int>(KeyKind::kEndOfInput) + 1;

Key key_for(std::uint8_t byte) {
  if (byte >= 0x20) return base::char_key(byte);
  const auto kind = static_cast<KeyKind>(byte % kKinds);
  return kind == KeyKind::kChar ? base::char_key(' ') : base::key(kind);
}

bool word(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_skip(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::optional<std::string> model_value(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && is_skip(line[i])) ++i;
  std::string value;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    value = line.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
    i = close == std::string::npos ? line.size() : close + 1;
  } else {
    const std::size_t comma = line.find(',', i);
    value = line.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    i = comma == std::string::npos ? line.size() : comma;
  }
  while (i < line.size() && is_skip(line[i])) ++i;
  if (i != line.size()) return std::nullopt;
  return value;
}

// What one character entered at P must have done.
void check_entered(const std::string& before, std::size_t p, bool insert, char c,
                   const base::ReplyEditor& e) {
  const bool overwrite = !insert && p < before.size();
  if (!overwrite && before.size() >= base::ReplyEditor::kMaxLength) {
    check(e.beeped() && e.buffer() == before && e.position() == p);
    return;
  }
  std::string want = before;
  if (overwrite) want[p] = c;
  else want.insert(p, 1, c);
  check(e.buffer() == want && e.position() == p + 1 && !e.beeped());
}

void check_key(const Key& key, const std::string& before, std::size_t p, bool insert,
               const base::ReplyEditor& e) {
  const std::string& now = e.buffer();
  check(now.size() <= base::ReplyEditor::kMaxLength);
  check(e.position() <= now.size());
  switch (key.kind) {
    case KeyKind::kChar:
      check_entered(before, p, insert, static_cast<char>(key.byte), e);
      check(e.insert_mode() == insert);
      break;
    case KeyKind::kBackspace:
      check(p == 0 ? now == before && e.position() == 0
                   : now == before.substr(0, p - 1) + before.substr(p) && e.position() == p - 1);
      check(e.insert_mode() == insert);
      break;
    case KeyKind::kDelete:
      check(p == before.size() ? now == before : now == before.substr(0, p) + before.substr(p + 1));
      check(e.position() == p && e.insert_mode() == insert);
      break;
    case KeyKind::kLeft:
      check(now == before && e.position() == (p > 0 ? p - 1 : 0) && !e.insert_mode());
      break;
    case KeyKind::kRight:
      if (p < before.size()) check(now == before && e.position() == p + 1);
      else check_entered(before, p, false, ' ', e);
      check(!e.insert_mode());
      break;
    case KeyKind::kHome:
      check(now == before && e.position() == 0 && !e.insert_mode());
      break;
    case KeyKind::kEnd:
      check(now == before && e.position() == now.size() && !e.insert_mode());
      break;
    case KeyKind::kWordLeft: {
      const std::size_t q = e.position();
      check(now == before && q <= p && !e.insert_mode());
      check(q == p || q == 0 || (word(now[q]) && !word(now[q - 1])));
      for (std::size_t i = q + 1; i < p; ++i) check(!(word(now[i]) && !word(now[i - 1])) || i == q);
      break;
    }
    case KeyKind::kWordRight: {
      const std::size_t q = e.position();
      check(now == before && q >= p && !e.insert_mode());
      check(q == now.size() || (word(now[q]) && (q == 0 || !word(now[q - 1]))));
      for (std::size_t i = p + 1; i < q; ++i) check(!(word(now[i]) && !word(now[i - 1])));
      break;
    }
    case KeyKind::kCtrlEnd:
      check(now == before.substr(0, p) && e.position() == p && !e.insert_mode());
      break;
    case KeyKind::kEscape:
      check(now.empty() && e.position() == 0 && !e.insert_mode());
      break;
    case KeyKind::kInsert:
      check(now == before && e.position() == p && e.insert_mode() == !insert);
      break;
    case KeyKind::kTab:
      check(now.size() >= before.size() && e.insert_mode() == insert);
      check(e.position() % 8 == 0 || e.beeped());
      check(e.position() > p || e.beeped());
      break;
    case KeyKind::kUp:
    case KeyKind::kDown:
      check(now == before && e.position() == p && e.beeped() && !e.insert_mode());
      break;
    case KeyKind::kOther:
    case KeyKind::kRefused:
      check(now == before && e.position() == p && e.beeped() && e.insert_mode() == insert);
      break;
    case KeyKind::kNone:
    case KeyKind::kResize:
    case KeyKind::kEndOfInput:
      check(now == before && e.position() == p && !e.beeped() && e.insert_mode() == insert);
      break;
    case KeyKind::kEnter:
    case KeyKind::kBreak:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  base::ReplyEditor editor;
  for (std::size_t i = 0; i < size; ++i) {
    const Key key = key_for(data[i]);
    const std::string before = editor.buffer();
    const std::size_t p = editor.position();
    const bool insert = editor.insert_mode();
    const Outcome outcome = editor.feed(key);
    check(outcome == (key.kind == KeyKind::kEnter   ? Outcome::kEnter
                      : key.kind == KeyKind::kBreak ? Outcome::kBreak
                                                    : Outcome::kEditing));
    if (outcome == Outcome::kEditing) {
      check_key(key, before, p, insert, editor);
      continue;
    }
    check(editor.buffer() == before);
    if (outcome == Outcome::kEnter) {
      const std::optional<std::string> value = base::reply_value(editor.buffer());
      check(value == model_value(editor.buffer()));
      check(!value || value->size() <= editor.buffer().size());
    }
    editor = base::ReplyEditor();
  }
  // The rules alone over the whole input as one line, past the editor's limit.
  const std::string line(reinterpret_cast<const char*>(data), size);
  check(base::reply_value(line) == model_value(line));
  return 0;
}
