#include "host/windows/code_page_charset.h"

#include <windows.h>

#include <cctype>
#include <optional>
#include <string>

#include "base/code_page.h"

namespace host::windows {
namespace {

constexpr UINT kUtf8 = CP_UTF8;

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

UINT number(std::string_view digits) {
  UINT n = 0;
  for (const char c : digits) n = n * 10 + static_cast<UINT>(c - '0');
  return n;
}

// The code page of a set's name, 0 when the name is none we know.
UINT code_page_of(std::string_view codeset) {
  const std::string name = upper(codeset);
  if (name == "UTF-8" || name == "UTF8") return kUtf8;
  if (name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII") return 20127;
  if (name == "KOI8-R") return 20866;
  if (name == "KOI8-U") return 21866;
  if (name == "EUC-JP") return 20932;
  if (name == "SHIFT_JIS" || name == "SJIS") return 932;
  if (name == "GBK" || name == "GB2312") return 936;
  if (name == "EUC-KR") return 949;
  if (name == "BIG5") return 950;
  const std::string_view view = name;
  for (const std::string_view prefix : {"ISO-8859-", "ISO8859-"}) {
    if (view.starts_with(prefix) && all_digits(view.substr(prefix.size()))) {
      return 28590 + number(view.substr(prefix.size()));
    }
  }
  for (const std::string_view prefix : {"CP", "IBM", "WINDOWS-"}) {
    if (view.starts_with(prefix) && all_digits(view.substr(prefix.size()))) {
      return number(view.substr(prefix.size()));
    }
  }
  if (all_digits(view)) return number(view);
  return 0;
}

// The code page's bytes for UTF-16 text, with best fit (the system's
// transliteration) unless flags say WC_NO_BEST_FIT_CHARS; empty when a
// character has no such bytes.
std::string narrow(UINT code_page, const std::wstring& wide, DWORD flags = 0) {
  if (wide.empty()) return {};
  const int in = static_cast<int>(wide.size());
  BOOL used_default = FALSE;
  // UTF-7 and UTF-8 refuse the default character arguments.
  BOOL* const used = code_page == kUtf8 ? nullptr : &used_default;
  const int size = WideCharToMultiByte(code_page, flags, wide.data(), in, nullptr, 0, nullptr, used);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(code_page, flags, wide.data(), in, out.data(), size, nullptr, used);
  if (used_default) return {};
  return out;
}

// The UTF-16 text of bytes in a code page; false when the bytes are not
// whole characters of it.
bool widen(UINT code_page, std::string_view bytes, std::wstring& out) {
  const int in = static_cast<int>(bytes.size());
  const int size = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), in, nullptr, 0);
  if (size <= 0) return false;
  out.assign(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), in, out.data(), size);
  return true;
}

std::wstring utf16_of(char32_t c) {
  if (c < 0x10000) return std::wstring(1, static_cast<wchar_t>(c));
  const char32_t v = c - 0x10000;
  return {static_cast<wchar_t>(0xD800 + (v >> 10)), static_cast<wchar_t>(0xDC00 + (v & 0x3FF))};
}

// The code page when the system has it, else 0.
UINT available(UINT code_page, CPINFO& info) {
  return code_page != 0 && GetCPInfo(code_page, &info) != 0 ? code_page : 0;
}

// What each code page 437 byte is shown as in the set: the page's bytes
// for its character, the printable ASCII alone where there is no page.
std::optional<TerminalCharset::OtherSet> other_set(UINT code_page) {
  if (code_page == kUtf8) return std::nullopt;
  CPINFO info{};
  code_page = available(code_page, info);
  TerminalCharset::OtherSet set;
  set.single_bytes = code_page == 0 || info.MaxCharSize == 1;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    if (code_page != 0) {
      set.bytes[byte] = narrow(code_page, utf16_of(base::cp437_char(byte)));
    } else if (b >= 0x20 && b < 0x7F) {
      set.bytes[byte].assign(1, static_cast<char>(b));
    }
  }
  return set;
}


// Typed characters are turned back through a code page other than UTF-8
// (the key decoder reads those).
UINT typed_code_page(UINT code_page) {
  CPINFO info{};
  return code_page == kUtf8 ? 0 : available(code_page, info);
}

}  // namespace

CodePageCharset::CodePageCharset(std::string_view codeset)
    : TerminalCharset(other_set(code_page_of(codeset))), code_page_(typed_code_page(code_page_of(codeset))) {}

TerminalCharset::TypedChar CodePageCharset::typed(std::string_view bytes) const {
  if (bytes.empty() || code_page_ == 0) return {Typed::kRefused};
  const UINT code_page = code_page_;
  std::wstring wide;
  if (!widen(code_page, bytes, wide)) {
    const bool lead = bytes.size() == 1 && IsDBCSLeadByteEx(code_page, static_cast<BYTE>(bytes[0])) != 0;
    return {lead ? Typed::kIncomplete : Typed::kRefused};
  }
  // The bytes must be the character's own, not a lenient reading of them
  // (Wine reads 0xA2 in ASCII as '"'): they must come back unchanged.
  if (wide.size() != 1 || narrow(code_page, wide, WC_NO_BEST_FIT_CHARS) != bytes) return {Typed::kRefused};
  const std::optional<unsigned char> byte = base::cp437_byte(static_cast<char32_t>(wide[0]));
  if (!byte || *byte < 0x20) return {Typed::kRefused};
  return {Typed::kByte, *byte};
}

}  // namespace host::windows
