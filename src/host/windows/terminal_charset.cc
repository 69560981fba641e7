// The terminal's character set on Windows, where the conversions are the
// system's own (MultiByteToWideChar, WideCharToMultiByte) and a set is a
// code page. The names taken are those the Linux build takes ("UTF-8",
// "ISO-8859-1", "ANSI_X3.4-1968", "KOI8-R", ...), plus "CPnnn", "IBMnnn"
// and a bare code page number. The console itself is switched to UTF-8
// (code page 65001) where it can be, so the other sets serve a console
// that refuses the switch.
//
// from_terminal_ holds the code page number, null when there is none.
#include "host/terminal_charset.h"

#include <windows.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "base/code_page.h"

namespace host {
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

void* as_handle(UINT code_page) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(code_page)); }
UINT as_code_page(void* handle) { return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(handle)); }

}  // namespace

TerminalCharset::TerminalCharset(std::string_view codeset)
    : utf8_(code_page_of(codeset) == kUtf8), from_terminal_(nullptr) {
  if (utf8_) {
    for (int b = 0; b < 256; ++b) {
      shown_[static_cast<std::size_t>(b)] = base::cp437_to_utf8(std::string(1, static_cast<char>(b)));
    }
    return;
  }
  UINT code_page = code_page_of(codeset);
  CPINFO info;
  if (code_page != 0 && GetCPInfo(code_page, &info) == 0) code_page = 0;
  if (code_page != 0) {
    from_terminal_ = as_handle(code_page);
    single_bytes_ = info.MaxCharSize == 1;
  }
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    std::string bytes;
    if (code_page == 0) {
      if (b >= 0x20 && b < 0x7F) bytes.push_back(static_cast<char>(b));
    } else {
      bytes = narrow(code_page, utf16_of(base::cp437_char(byte)));
    }
    shown_[byte] = bytes;
  }
  for (std::string& bytes : shown_) {
    bool control = bytes.empty();
    for (const char c : bytes) {
      const auto u = static_cast<unsigned char>(c);
      control |= u < 0x20 || u == 0x7F || (single_bytes_ && u >= 0x80 && u < 0xA0);
    }
    if (control) bytes.assign(1, '?');  // not = "?": GCC 12 warns of an overlap there
  }
}

TerminalCharset::~TerminalCharset() = default;

std::string TerminalCharset::show(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) out += shown_[static_cast<unsigned char>(c)];
  return out;
}

TerminalCharset::TypedChar TerminalCharset::typed(std::string_view bytes) const {
  if (bytes.empty() || from_terminal_ == nullptr) return {Typed::kRefused};
  const UINT code_page = as_code_page(from_terminal_);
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

}  // namespace host
