// Names in a sentence.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace talmira::tools {

// "A", "A and B", "A, B and C"; "" for none.
std::string joinedNames(const std::vector<std::string_view>& names);

}  // namespace talmira::tools
