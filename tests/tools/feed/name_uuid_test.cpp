// The ids of the feed: RFC 9562's example of a name-based UUID of version 8 over SHA-256 (its
// appendix B.2: the DNS namespace and "www.example.com"), and names that differ by a byte.
#include "feed/name_uuid.h"

#include <gtest/gtest.h>

namespace talmira::tools {
namespace {

constexpr UuidBytes dnsNamespace = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1,
                                    0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};

TEST(NameUuid, IsTheExampleOfItsStandard) {
  EXPECT_EQ(nameUuid(dnsNamespace, "www.example.com"), "5c146b14-3c52-8afd-938a-375d0df1fbf6");
}

TEST(NameUuid, DiffersByNameAndByNamespace) {
  EXPECT_NE(nameUuid(dnsNamespace, "www.example.con"), nameUuid(dnsNamespace, "www.example.com"));
  EXPECT_NE(nameUuid(feedNamespace, "www.example.com"), nameUuid(dnsNamespace, "www.example.com"));
}

}  // namespace
}  // namespace talmira::tools
