/*
 * Checks sha256 and base64Text against fixed answers, each test walking a table of inputs and
 * expected texts. The digest arrives as 32 raw bytes, which hexText spells out for the comparison.
 * A failed expectation does not stop its test, so one run reports each case that differs.
 */
#include "common/sha256.h"
#include "common/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace talmira::tools::test {
namespace {

// The high half comes first: 0xba gives digits[11], then digits[10], so 32 bytes make 64
// characters.
std::string hexText(const std::array<uint8_t, 32>& digest) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

struct DigestCase {
  std::string input;
  const char* digest;
};

// FIPS 180-4's examples, and lengths either side of the 56 bytes where padding takes a
// second block.
TEST(Sha256, KnownDigests) {
  // 55 bytes, one marker byte and the 8-byte length fill a block of 64 exactly; with 56 the length
  // no longer fits.
  const DigestCase cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
       "mnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const DigestCase& c : cases) {
    EXPECT_EQ(hexText(sha256(c.input)), c.digest) << c.input.size() << " bytes";
  }
}

TEST(Base64, PadsEachLengthAsRfc4648) {
  // In the last case the bits split as 111111, 111111 and 1110, the last filled up with two zeros:
  // 63, 63 and 56, hence "//4" and one pad.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe", "//4="},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(base64Text(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), text);
  }
}

}  // namespace
}  // namespace talmira::tools::test
