#include "charset/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Where a writer may cut UTF-8 text without splitting a character.
TEST(WholeUtf8, KeepsBackOnlyACharacterCutShort) {
  struct Case {
    std::string text;
    std::size_t whole;
  } const cases[] = {
      {"", 0},
      {"ab", 2},
      {"a\xC3\xA9", 3},                    // é whole
      {"a\xC3", 1},                        // é's lead alone
      {"a\xE2\x82", 1},                    // € two bytes of three
      {"a\xE2\x82\xAC", 4},                // € whole
      {"a\xF0\x9F\x98", 1},                // four-byte character, three there
      {"a\xF0\x9F\x98\x80", 5},            // and whole
      {"\x80\x80\x80\x80", 4},             // stray continuations: nothing to wait for
      {"a\xFF", 2},                        // a byte no character starts with
  };
  for (const Case& c : cases) {
    EXPECT_EQ(velmo::WholeUtf8(c.text.data(), c.text.size()), c.whole) << c.text.size();
  }
}

}  // namespace
