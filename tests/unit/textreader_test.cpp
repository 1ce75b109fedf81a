/*
 * Checks velmo::ReadLine, which hands out text in pieces of at most kLineMax characters, against
 * fixed cases, lines that cross block boundaries and random text. Reads collects what a file
 * yields, marking the read that met the end, so one list shows both text and end. ReferenceReads
 * works out the same list by a simpler route and serves as the measure for random text. The last
 * test covers a stream that cannot be read.
 */
#include "source/textreader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using velmo::kLineMax;

std::unique_ptr<std::FILE, int (*)(std::FILE*)> FileOf(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return {f, std::fclose};
}

// Every read until the end; the read that met the end is marked "EOF:".
std::vector<std::string> Reads(const std::string& bytes) {
  auto file = FileOf(bytes);
  auto in = std::make_unique<velmo::TextReader>();
  velmo::StartText(*in, file.get());
  std::vector<std::string> reads;
  // The cap ends the loop should the reader never report the end.
  while (!in->eof && reads.size() < 1000000) {
    char buffer[velmo::kBufferSize];
    const std::size_t n = velmo::ReadLine(*in, buffer);
    EXPECT_FALSE(in->failed);
    // Built with the length, because a NUL is ordinary text here.
    const std::string taken(buffer, n);
    if (n > 0) {
      EXPECT_EQ(buffer[n], '\0');
    }
    // The read that meets the end may still bring text: 'ab\ncd' ends in 'EOF:cd', so a caller
    // must use what it got before it stops.
    reads.push_back(in->eof ? "EOF:" + taken : taken);
  }
  return reads;
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<std::string> reads;
};

TEST(ReadLine, TakesLinesAsText) {
  // The line feed counts towards the 254: 253 characters and LF come in one read, while 254 leave
  // the LF for a read of its own.
  const std::string full(kLineMax, 'x');
  const Case cases[] = {
      {"empty", "", {"EOF:"}},
      {"one line", "ab\n", {"ab\n", "EOF:"}},
      {"unterminated last line", "ab\ncd", {"ab\n", "EOF:cd"}},
      {"CR LF", "ab\r\ncd\r\n", {"ab\n", "cd\n", "EOF:"}},
      {"CR inside", "a\rb\n", {"ab\n", "EOF:"}},
      {"CR alone does not end a line", "a\rb\rc", {"EOF:abc"}},
      {"Ctrl-Z ends the input", "ab\n\x1A" "cd\n", {"ab\n", "EOF:"}},
      {"Ctrl-Z cuts a line", "ab\ncd\x1A" "ef\n", {"ab\n", "EOF:cd"}},
      {"NUL is taken", std::string("a\0b\n", 4), {std::string("a\0b\n", 4), "EOF:"}},
      {"253 and LF in one read", std::string(253, 'x') + "\n", {std::string(253, 'x') + "\n", "EOF:"}},
      {"254 then LF alone", full + "\n", {full, "\n", "EOF:"}},
      {"unterminated 254", full, {full, "EOF:"}},
      {"unterminated 255", full + "y", {full, "EOF:y"}},
      {"pieces of a long line", full + full + "zz\n", {full, full, "zz\n", "EOF:"}},
      {"CRs do not count to 254", std::string(300, '\r') + "ab\n", {"ab\n", "EOF:"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Reads(c.bytes), c.reads) << c.what;
}

TEST(ReadLine, LinesAcrossBlockBoundaries) {
  // Lines that straddle the reader's blocks arrive whole and in order.
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; bytes.size() < 3 * velmo::kTextBlock; ++i) {
    const std::string line = std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'q') + "\n";
    // Each third line ends in CR LF but is expected with LF alone, so dropped CRs shift the text
    // against the blocks.
    bytes += (i % 3 == 0) ? line.substr(0, line.size() - 1) + "\r\n" : line;
    expected.push_back(line);
  }
  expected.push_back("EOF:");
  EXPECT_EQ(Reads(bytes), expected);
}

// The reads as the text rules describe them, one character at a time.
std::vector<std::string> ReferenceReads(const std::string& bytes) {
  // CRs go and Ctrl-Z cuts before the text is split, so neither counts towards the length of a
  // piece.
  std::string text;
  for (char c : bytes) {
    if (c == '\x1A') break;
    if (c != '\r') text += c;
  }
  std::vector<std::string> reads;
  std::size_t pos = 0;
  for (;;) {
    std::string taken;
    while (taken.size() < kLineMax && pos < text.size()) {
      taken += text[pos++];
      if (taken.back() == '\n') break;
    }
    // The end is met when a read stops short without a line feed. A last piece of exactly 254 is
    // not marked; an empty 'EOF:' follows it. The test for empty comes first because back() needs
    // a character.
    const bool ended = taken.size() < kLineMax && (taken.empty() || taken.back() != '\n');
    reads.push_back(ended ? "EOF:" + taken : taken);
    if (ended) return reads;
  }
}

// The seed is fixed, so each run tests the same texts and a reported round can be repeated.
TEST(ReadLine, AgreesWithTheRulesOnRandomText) {
  // Line lengths around every limit, and every byte the rules treat apart.
  std::mt19937 rng(254);
  const char special[] = {'\n', '\r', '\0', ' ', '\t', '\xFF'};
  for (int round = 0; round < 40; ++round) {
    std::string bytes;
    const std::size_t size = rng() % (3 * velmo::kTextBlock);
    while (bytes.size() < size) {
      // About a quarter of the lines have 250 to 259 characters, close around the limit of 254;
      // the others have 0 to 599, up to three pieces.
      const std::size_t line = rng() % 4 == 0 ? 250 + rng() % 10 : rng() % 600;
      for (std::size_t i = 0; i < line; ++i) {
        const unsigned r = rng() % 1000;
        bytes += r < 3 ? special[rng() % sizeof special] : static_cast<char>('a' + r % 26);
      }
      bytes += rng() % 3 == 0 ? "\r\n" : "\n";
    }
    if (round % 4 == 0) bytes.pop_back();  // an unterminated last line
    // The + 1 lets Ctrl-Z also fall behind the last byte, where it cuts nothing.
    if (round % 8 == 1) bytes.insert(rng() % (bytes.size() + 1), 1, '\x1A');
    ASSERT_EQ(Reads(bytes), ReferenceReads(bytes)) << "round " << round;
  }
}

TEST(ReadLine, AFailedReadIsNotTheEnd) {
  // Reading a stream opened for writing fails with an error, not an end.
  std::FILE* w = std::fopen("/dev/null", "wb");
  ASSERT_NE(w, nullptr);
  auto in = std::make_unique<velmo::TextReader>();
  velmo::StartText(*in, w);
  char buffer[velmo::kBufferSize] = "old";
  velmo::ReadLine(*in, buffer);
  // A failure sets its own flag and leaves eof false, so a loop that watches eof alone would not
  // stop here.
  EXPECT_TRUE(in->failed);
  EXPECT_FALSE(in->eof);
  // The reader does not own its stream; whoever opened it closes it.
  std::fclose(w);
}

}  // namespace
