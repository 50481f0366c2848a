// The width of the charts' text, as a model that errs wide: a label measured by it never runs
// past the room it was given, in whatever font the reader's browser picks.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace talmira::tools {

// The text's width in units of a font of size units, rounded up.
int64_t textWidth(std::string_view text, int64_t size);
// The text as it fits width: whole, or its longest start that fits with an ellipsis after it.
std::string fittedText(std::string_view text, int64_t size, int64_t width);

}  // namespace talmira::tools
