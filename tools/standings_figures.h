// The page's figures as text, by integer arithmetic alone, so that no locale or floating-point
// printing can change a byte.
#pragma once
#include <cstdint>
#include <string>

// Tenths with one digit after the point, as the report shows a score: 934 is "93.4", -5 is
// "-0.5".
std::string tenthsText(int32_t tenths);
// A change of score in tenths, signed: "+1.2", "-0.5", "0.0".
std::string tenthsChangeText(int32_t tenths);
