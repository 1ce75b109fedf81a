/*
 * Checks that htonl and htons leave the most significant byte at the lowest address, using memcpy
 * to see the bytes as they are stored.
 */
#include "pdb/byteorder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ByteOrder, MostSignificantByteFirstInMemory) {
  const std::uint32_t l = velmo::htonl(0xAE44D106);
  const std::uint16_t s = velmo::htons(0xFFFE);
  unsigned char lb[4];
  unsigned char sb[2];
  std::memcpy(lb, &l, 4);
  std::memcpy(sb, &s, 2);
  EXPECT_EQ(lb[0], 0xAE);
  EXPECT_EQ(lb[1], 0x44);
  EXPECT_EQ(lb[2], 0xD1);
  EXPECT_EQ(lb[3], 0x06);
  EXPECT_EQ(sb[0], 0xFF);
  EXPECT_EQ(sb[1], 0xFE);
}

}  // namespace
