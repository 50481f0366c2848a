// Bytes from the command line or the disk as the tools show them on standard error and on a pipe:
// printable ASCII (32 to 126) as it is, every other byte as \xNN in upper-case hexadecimal, so
// that no name sends a terminal a control byte.
#pragma once

#include <string>
#include <string_view>

namespace talmira::tools {

void appendVisibleByte(std::string& shown, unsigned char byte);
std::string visibleBytes(std::string_view bytes);
// A path that the tools name as the system's, as the user is shown it (platform.h's shownPath):
// on Windows without the \\?\ by which the system takes it as it stands.
std::string visiblePath(const std::string& path);

}  // namespace talmira::tools
