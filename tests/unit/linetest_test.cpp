/*
 * Checks how one trimmed line is judged by its leading digit, its length and the kinds of line
 * already seen. A table pairs each line with a verdict, and one loop calls velmo::TestLine on the
 * entries. The cases are independent: the marks of what was seen come from the table, not from
 * earlier calls.
 */
#include "source/linetest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using velmo::LineVerdict;

struct Case {
  std::string line;  // already trimmed
  // Entry i stands for digit i + 1: a mark in the second place makes a line with digit 2 a
  // duplicate, while marks in the other four let it pass.
  unsigned char seen[5];
  LineVerdict verdict;
  int index;  // checked for puzzle lines only
};

TEST(TestLine, VerdictsInTheirOrder) {
  // Digits 1 to 4 need exactly 14 characters after them; digit 5 takes 0 to 14.
  const std::string cells(14, 'a');
  const Case cases[] = {
      {"", {}, LineVerdict::kSkip, 0},
      {"//", {}, LineVerdict::kSkip, 0},
      {"// 1abc", {}, LineVerdict::kSkip, 0},
      {"/1", {}, LineVerdict::kInvalidNumber, 0},
      {"/", {}, LineVerdict::kInvalidNumber, 0},
      {"0" + cells, {}, LineVerdict::kInvalidNumber, 0},
      {"6" + cells, {}, LineVerdict::kInvalidNumber, 0},
      {"9", {}, LineVerdict::kInvalidNumber, 0},
      {"a", {}, LineVerdict::kInvalidNumber, 0},
      {"\xB1" + cells, {}, LineVerdict::kInvalidNumber, 0},
      {"\xEF\xBB\xBF" "1" + cells, {}, LineVerdict::kInvalidNumber, 0},
      {"1" + cells, {}, LineVerdict::kPuzzleLine, 0},
      {"4" + cells, {}, LineVerdict::kPuzzleLine, 3},
      {"1//" + cells.substr(2), {}, LineVerdict::kPuzzleLine, 0},
      {"2 " + cells.substr(1), {}, LineVerdict::kPuzzleLine, 1},
      {"1" + cells.substr(1), {}, LineVerdict::kInvalidLength, 0},
      {"3" + cells + "a", {}, LineVerdict::kInvalidLength, 0},
      {"1", {}, LineVerdict::kInvalidLength, 0},
      {"5", {}, LineVerdict::kPuzzleLine, 4},
      {"5" + cells, {}, LineVerdict::kPuzzleLine, 4},
      {"5" + cells + "a", {}, LineVerdict::kInvalidLength, 0},
      {"5" + std::string(253, 'x'), {}, LineVerdict::kInvalidLength, 0},
      {"2" + cells, {0, 1, 0, 0, 0}, LineVerdict::kDuplicate, 0},
      {"5", {0, 0, 0, 0, 1}, LineVerdict::kDuplicate, 0},
      {"2" + cells, {1, 0, 1, 1, 1}, LineVerdict::kPuzzleLine, 1},
      // length is tested before the duplicate
      {"2" + cells + "a", {0, 1, 0, 0, 0}, LineVerdict::kInvalidLength, 0},
      {"5" + cells + "a", {0, 0, 0, 0, 1}, LineVerdict::kInvalidLength, 0},
  };
  for (const Case& c : cases) {
    // No valid index, so a puzzle line whose index was never set fails the comparison below.
    int index = -1;
    EXPECT_EQ(velmo::TestLine(c.line.c_str(), c.line.size(), c.seen, index), c.verdict) << c.line;
    if (c.verdict == LineVerdict::kPuzzleLine) {
      EXPECT_EQ(index, c.index) << c.line;
    }
  }
}

}  // namespace
