// ASCII letter case: only a to z change, and every other byte, those of UTF-8
// included, is its own capital, also the bytes 32 away from a letter.
#include "base/ascii_case.h"

#include <gtest/gtest.h>

#include <string_view>

namespace talmira {
namespace {

TEST(AsciiCase, OnlyTheTwentySixLettersHaveTwoCases) {
  struct Case {
    char byte;
    char capital;
    bool letter;
  };
  const Case cases[] = {
      {'a', 'A', true},        {'m', 'M', true},        {'z', 'Z', true},
      {'A', 'A', true},        {'Z', 'Z', true},        {'`', '`', false},
      {'{', '{', false},       {'@', '@', false},       {'[', '[', false},
      {'5', '5', false},       {'\0', '\0', false},     {'\xE9', '\xE9', false},
      {'\xC9', '\xC9', false}, {'\xFA', '\xFA', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.byte)));
    EXPECT_EQ(upperCase(c.byte), c.capital);
    EXPECT_EQ(isLetter(c.byte), c.letter);
  }
  EXPECT_EQ(upperCased("M\xC3\xBCren 7.ext"), "M\xC3\xBCREN 7.EXT");
}

TEST(AsciiCase, NamesAreTheSameIgnoringTheCaseOfAsciiLettersAlone) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool same;
  };
  const Case cases[] = {
      {"messpnt.ext", "MESSPNT.EXT", true}, {"Mess.Ext", "mESS.eXT", true}, {"", "", true},
      {"mess.ext", "mess.ex", false},       {"mess.ex", "mess.ext", false}, {"a@[", "A`{", false},
      {"\xC3\xA9", "\xC3\x89", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
    EXPECT_EQ(sameIgnoringCase(c.a, c.b), c.same);
  }
}

}  // namespace
}  // namespace talmira
