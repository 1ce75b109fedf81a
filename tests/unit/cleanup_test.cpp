#include "source/cleanup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  std::string in;
  std::string out;
};

TEST(CleanUp, TrimsBlanksAtBothEndsOnly) {
  const Case cases[] = {
      {"", ""},
      {"a", "a"},
      {" ", ""},
      {"\t \r\n", ""},
      {"1abc\n", "1abc"},
      {"  \t1abc \t\r\n", "1abc"},
      {"1a b\tc", "1a b\tc"},          // blanks inside stay
      {"1 abc", "1 abc"},              // a blank after the digit is a cell
      {"\f1abc\v", "\f1abc\v"},        // form feed and vertical tab are not blanks
      {"x ", "x"},
      {" x", "x"},
      {"//\n", "//"},
      {"\xEF\xBB\xBF" "1a\n", "\xEF\xBB\xBF" "1a"},
  };
  for (const Case& c : cases) {
    char buffer[256] = {};
    c.in.copy(buffer, c.in.size());
    EXPECT_EQ(velmo::CleanUp(buffer), c.out.size()) << "input \"" << c.in << "\"";
    EXPECT_EQ(std::string(buffer), c.out) << "input \"" << c.in << "\"";
  }
}

TEST(CleanUp, StopsAtAnEmbeddedNul) {
  char buffer[256] = "1ab\0cd\n";
  EXPECT_EQ(velmo::CleanUp(buffer), 3u);
  EXPECT_STREQ(buffer, "1ab");
}

}  // namespace
