// The page's figures as text, by integer arithmetic alone, so that no locale or floating-point
// printing can change a byte; a score itself is the row's tenthsText.
#pragma once
#include <cstdint>
#include <string>

namespace talmira::tools {

// A change of score in tenths, signed: "+1.2", "-0.5", "0.0".
std::string tenthsChangeText(int32_t tenths);

}  // namespace talmira::tools
