// Base64 with padding (RFC 4648), as a Content-Security-Policy hash source writes a digest.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace talmira::tools {

std::string base64Text(const uint8_t* bytes, size_t count);

}  // namespace talmira::tools
