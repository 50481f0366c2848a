// The page's one style sheet, whose hash the page's Content-Security-Policy names.
#pragma once
#include <string_view>

namespace talmira::tools {

extern const std::string_view pageStyle;

}  // namespace talmira::tools
