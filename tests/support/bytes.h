// Helpers for building and showing byte strings in tests.
#pragma once

#include <cstdint>
#include <string>

namespace velmotest {

// "2A 20 00" -> the three bytes; blanks between pairs are ignored.
std::string Hex(const std::string& pairs);

// Shows bytes as hex pairs, for readable failure messages.
std::string ShowHex(const std::string& bytes);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// The bytes of a big-endian number of `width` bytes.
std::string Big(std::uint32_t value, int width);

// Five source lines forming one valid puzzle, varied by `seed`.
std::string PuzzleSource(unsigned seed);

// The 75-byte record that PuzzleSource(seed) gives.
std::string PuzzleRecord(unsigned seed);

// A source of puzzles 0 to n - 1, one after the other, and its work file.
std::string Puzzles(unsigned n);
std::string Records(unsigned n);

}  // namespace velmotest
