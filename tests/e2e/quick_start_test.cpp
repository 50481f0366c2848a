// The README's Quick start installs the packages that CI installs: the words of its one
// `apt-get install` line against those that `.ci/run` adds to its list.
#include "source_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace talmira::test {
namespace {

std::set<std::string> wordsOf(const std::string& text) {
  std::istringstream words(text);
  std::set<std::string> set;
  for (std::string word; words >> word;) set.insert(word);
  return set;
}

// The names in every `packages=(...)` and `packages+=(...)` of .ci/run.
std::set<std::string> ciPackages() {
  const std::string run = sourceFile(".ci/run");
  const std::regex list(R"(packages\+?=\(([^)]*)\))");
  std::set<std::string> packages;
  for (std::sregex_iterator at(run.begin(), run.end(), list), end; at != end; ++at) {
    packages.merge(wordsOf((*at)[1].str()));
  }
  return packages;
}

// The names after `apt-get install` on the Quick start's line, its options left out.
std::set<std::string> quickStartPackages() {
  const std::string readme = sourceFile("README.md");
  const size_t section = readme.find("\n## Quick start\n");
  const size_t line = readme.find("apt-get install ", section);
  if (section == std::string::npos || line == std::string::npos) return {};
  const size_t names = line + std::string("apt-get install ").size();
  std::set<std::string> packages = wordsOf(readme.substr(names, readme.find('\n', line) - names));
  std::erase_if(packages, [](const std::string& word) { return word.starts_with("-"); });
  return packages;
}

TEST(QuickStart, InstallsThePackagesOfCi) {
  const std::set<std::string> ci = ciPackages();
  ASSERT_GE(ci.size(), 5u);
  EXPECT_EQ(quickStartPackages(), ci);
}

}  // namespace
}  // namespace talmira::test
