// UTF-8 and UTF-16 both ways: every name Windows holds comes back to it
// unchanged, unpaired surrogates included; bytes that are no UTF-8 never
// become some other name.
#include <gtest/gtest.h>

#include <string>

#include "platform/wtf8_win32.h"

namespace talmira {
namespace {

// Pairs of wide and byte text are converted in both directions and must meet exactly; malformed
// bytes must be refused by wideFromWtf8. shownWide is the lenient counterpart for text on display:
// it replaces a bad byte and reports how many bytes of an unfinished character it held back.
struct RoundTrip {
  std::wstring wide;
  std::string text;
};

TEST(Wtf8, WideNamesAndTheirBytesTurnIntoEachOther) {
  const RoundTrip cases[] = {
      {L"", ""},
      {L"RACE.NM", "RACE.NM"},
      {L"M\u00FCren", "M\xC3\xBCren"},
      {L"\u20AC", "\xE2\x82\xAC"},
      {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80"},
      {std::wstring{L'A', wchar_t(0xD800), L'B'},
       "A\xED\xA0\x80"
       "B"},
      {std::wstring{wchar_t(0xDC00)}, "\xED\xB0\x80"},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(wtf8FromWide(c.wide), c.text);
    std::wstring back;
    EXPECT_TRUE(wideFromWtf8(c.text, back));
    EXPECT_EQ(back, c.wide);
  }
}

TEST(Wtf8, BytesThatAreNoUtf8AreRefused) {
  // Among these are overlong forms, such as \xC0\xAF for a slash, and a value beyond U+10FFFF.
  for (const char* text : {"\x80", "\xFF", "A\xC3", "\xC0\xAF", "\xE0\x80\x80", "\xF4\x90\x80\x80",
                           "\xF8\x88\x80\x80\x80",
                           "\xC3"
                           "A"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    std::wstring wide;
    EXPECT_FALSE(wideFromWtf8(text, wide));
  }
}

TEST(Wtf8, ShownTextMarksBadBytesAndHoldsACutCharacter) {
  // Starts at 9 to show that the call sets the count even when nothing is held back.
  size_t pending = 9;
  EXPECT_EQ(shownWide("A\x82"
                      "B",
                      pending),
            L"A\uFFFDB");
  EXPECT_EQ(pending, 0u);
  EXPECT_EQ(shownWide("A\xE2\x82", pending), L"A");
  EXPECT_EQ(pending, 2u);
  // The two bytes held back are passed again with the third, and the character appears whole.
  EXPECT_EQ(shownWide("\xE2\x82\xAC", pending), L"\u20AC");
  EXPECT_EQ(pending, 0u);
}

}  // namespace
}  // namespace talmira
