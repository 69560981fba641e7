// The reply editor fed arbitrary keys, and the reply rules applied to every
// line it ends. After every key the editor must be sound (at most its
// length limit, the position within the line) and the key must have done
// what its row of the editing table says; every line ended with Enter must
// become the value that a plain model of the reply rules gives, never longer
// than the line. Both the per-key oracle and the model are first held to the
// editor's and the rules' own tables of cases.
// Bytes below 0x20 stand for the editor's key kinds, the others for
// character keys.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/keys.h"
#include "base/reply_editor.h"
#include "base/reply_rules.h"
#include "fuzz_check.h"
#include "support/editing_cases.h"
#include "support/reply_rule_cases.h"

namespace {

using base::Key;
using base::KeyKind;
using Outcome = base::ReplyEditor::Outcome;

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
    FUZZ_CHECK(e.beeped() && e.buffer() == before && e.position() == p);
    return;
  }
  std::string want = before;
  if (overwrite) want[p] = c;
  else want.insert(p, 1, c);
  FUZZ_CHECK(e.buffer() == want && e.position() == p + 1 && !e.beeped());
}

void check_key(const Key& key, const std::string& before, std::size_t p, bool insert,
               const base::ReplyEditor& e) {
  const std::string& now = e.buffer();
  FUZZ_CHECK(now.size() <= base::ReplyEditor::kMaxLength);
  FUZZ_CHECK(e.position() <= now.size());
  switch (key.kind) {
    case KeyKind::kChar:
      check_entered(before, p, insert, static_cast<char>(key.byte), e);
      FUZZ_CHECK(e.insert_mode() == insert);
      break;
    case KeyKind::kBackspace:
      FUZZ_CHECK(p == 0 ? now == before && e.position() == 0
                   : now == before.substr(0, p - 1) + before.substr(p) && e.position() == p - 1);
      FUZZ_CHECK(e.insert_mode() == insert);
      break;
    case KeyKind::kDelete:
      FUZZ_CHECK(p == before.size() ? now == before : now == before.substr(0, p) + before.substr(p + 1));
      FUZZ_CHECK(e.position() == p && e.insert_mode() == insert);
      break;
    case KeyKind::kLeft:
      FUZZ_CHECK(now == before && e.position() == (p > 0 ? p - 1 : 0) && !e.insert_mode());
      break;
    case KeyKind::kRight:
      if (p < before.size()) FUZZ_CHECK(now == before && e.position() == p + 1);
      else check_entered(before, p, false, ' ', e);
      FUZZ_CHECK(!e.insert_mode());
      break;
    case KeyKind::kHome:
      FUZZ_CHECK(now == before && e.position() == 0 && !e.insert_mode());
      break;
    case KeyKind::kEnd:
      FUZZ_CHECK(now == before && e.position() == now.size() && !e.insert_mode());
      break;
    case KeyKind::kWordLeft: {
      const std::size_t q = e.position();
      FUZZ_CHECK(now == before && q <= p && !e.insert_mode());
      FUZZ_CHECK(q == p || q == 0 || (word(now[q]) && !word(now[q - 1])));
      for (std::size_t i = q + 1; i < p; ++i) FUZZ_CHECK(!(word(now[i]) && !word(now[i - 1])) || i == q);
      break;
    }
    case KeyKind::kWordRight: {
      const std::size_t q = e.position();
      FUZZ_CHECK(now == before && q >= p && !e.insert_mode());
      FUZZ_CHECK(q == now.size() || (word(now[q]) && (q == 0 || !word(now[q - 1]))));
      for (std::size_t i = p + 1; i < q; ++i) FUZZ_CHECK(!(word(now[i]) && !word(now[i - 1])));
      break;
    }
    case KeyKind::kCtrlEnd:
      FUZZ_CHECK(now == before.substr(0, p) && e.position() == p && !e.insert_mode());
      break;
    case KeyKind::kEscape:
      FUZZ_CHECK(now.empty() && e.position() == 0 && !e.insert_mode());
      break;
    case KeyKind::kInsert:
      FUZZ_CHECK(now == before && e.position() == p && e.insert_mode() == !insert);
      break;
    case KeyKind::kTab:
      FUZZ_CHECK(now.size() >= before.size() && e.insert_mode() == insert);
      FUZZ_CHECK(e.position() % 8 == 0 || e.beeped());
      FUZZ_CHECK(e.position() > p || e.beeped());
      break;
    case KeyKind::kUp:
    case KeyKind::kDown:
      FUZZ_CHECK(now == before && e.position() == p && e.beeped() && !e.insert_mode());
      break;
    case KeyKind::kOther:
    case KeyKind::kRefused:
      FUZZ_CHECK(now == before && e.position() == p && e.beeped() && e.insert_mode() == insert);
      break;
    case KeyKind::kNone:
    case KeyKind::kResize:
    case KeyKind::kEndOfInput:
      FUZZ_CHECK(now == before && e.position() == p && !e.beeped() && e.insert_mode() == insert);
      break;
    case KeyKind::kEnter:
    case KeyKind::kBreak:
      break;
  }
}

// Feeds the keys to a fresh editor, each key checked by its row.
void check_keys(const std::vector<Key>& keys) {
  base::ReplyEditor editor;
  for (const Key& key : keys) {
    const std::string before = editor.buffer();
    const std::size_t p = editor.position();
    const bool insert = editor.insert_mode();
    editor.feed(key);
    check_key(key, before, p, insert, editor);
  }
}

// The oracle over the editor's own cases, and a full line; the model of
// the rules over theirs.
void check_models() {
  for (const auto& c : support::editing_cases()) {
    fuzz::case_in_check() = c.keys;
    check_keys(support::keys(c.keys));
  }
  for (const auto& c : support::insert_mode_cases()) {
    fuzz::case_in_check() = c.keys;
    check_keys(support::keys(c.keys));
  }
  const std::string full(base::ReplyEditor::kMaxLength, 'a');
  for (const std::string tail : {"b", "<R>", "<TAB>", "<HOME>b", "<HOME><INS>b", "<BS>b"}) {
    const std::string what = "a full line, then " + tail;
    fuzz::case_in_check() = what;
    check_keys(support::keys(full + tail));
  }
  fuzz::case_in_check() = {};
  for (const auto& c : support::accepted_reply_cases()) {
    if (model_value(std::string(c.line)) != std::string(c.value)) {
      fuzz::model_out_of_step("reply_fuzz.cc, model_value", c.line);
    }
  }
  for (const auto line : support::refused_reply_cases()) {
    if (model_value(std::string(line))) fuzz::model_out_of_step("reply_fuzz.cc, model_value", line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool models_checked = (check_models(), true);
  (void)models_checked;
  base::ReplyEditor editor;
  for (std::size_t i = 0; i < size; ++i) {
    const Key key = key_for(data[i]);
    const std::string before = editor.buffer();
    const std::size_t p = editor.position();
    const bool insert = editor.insert_mode();
    const Outcome outcome = editor.feed(key);
    FUZZ_CHECK(outcome == (key.kind == KeyKind::kEnter   ? Outcome::kEnter
                      : key.kind == KeyKind::kBreak ? Outcome::kBreak
                                                    : Outcome::kEditing));
    if (outcome == Outcome::kEditing) {
      check_key(key, before, p, insert, editor);
      continue;
    }
    FUZZ_CHECK(editor.buffer() == before);
    if (outcome == Outcome::kEnter) {
      const std::optional<std::string> value = base::reply_value(editor.buffer());
      FUZZ_CHECK(value == model_value(editor.buffer()));
      FUZZ_CHECK(!value || value->size() <= editor.buffer().size());
    }
    editor = base::ReplyEditor();
  }
  // The rules alone over the whole input as one line, past the editor's limit.
  const std::string line(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(base::reply_value(line) == model_value(line));
  return 0;
}
