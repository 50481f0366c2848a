// UTF-8 and the UTF-16 of Windows' W functions, for the Windows siblings of
// the test support.
#pragma once

#include <windows.h>

#include <string>

namespace talmira::test {

// Converts in two calls: the first has no buffer and returns the size, the second fills the
// string. The explicit length keeps embedded nulls and adds no terminator.
inline std::wstring wideText(const std::string& text) {
  // The system call rejects a length of zero, so empty text is answered here.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::wstring wide(
      static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

inline std::string narrowText(const std::wstring& wide) {
  // As in wideText, a zero length would make the call fail.
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  std::string text(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr,
                                                           0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), static_cast<int>(text.size()),
                      nullptr, nullptr);
  return text;
}

}  // namespace talmira::test
