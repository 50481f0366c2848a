// The program's bytes and the UTF-16 of Windows. The program speaks UTF-8; a
// name or an argument that Windows holds as UTF-16 may carry a surrogate
// without its partner, which is kept as its own three bytes (WTF-8), so that
// every name the system shows can be given back to it.
#pragma once

#include <string>
#include <string_view>

namespace talmira {

std::string wtf8FromWide(std::wstring_view wide);
// False for bytes that are no WTF-8: a name made of them would reach the
// system as some other name.
bool wideFromWtf8(std::string_view text, std::wstring& wide);
// The same, but every byte that starts no valid sequence stands for U+FFFD;
// for text that is shown, not looked up. An incomplete sequence at the end is
// left out and its length given in `pending`, so that a caller writing in
// pieces can put it in front of the next piece.
std::wstring shownWide(std::string_view text, size_t& pending);

}  // namespace talmira
