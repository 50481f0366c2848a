// SHA-256 (FIPS 180-4): the hash of the page's style element that its Content-Security-Policy
// names, and the game of a map.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace talmira::tools {

std::array<uint8_t, 32> sha256(std::string_view bytes);

}  // namespace talmira::tools
