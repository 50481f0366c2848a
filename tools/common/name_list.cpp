/*
 * Joins names into one phrase, choosing the separator before each name by whether it is the last.
 */
#include "common/name_list.h"

namespace talmira::tools {

std::string joinedNames(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace talmira::tools
