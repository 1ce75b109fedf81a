/*
 * Turns hex text into bytes and back, reads and writes whole files in binary mode, and makes
 * puzzle sources with the records expected of them. PuzzleSource and PuzzleRecord draw on the same
 * Cells and Category, so equal seeds give matching pairs, and Puzzles and Records take the seeds
 * in the same order.
 */
#include "bytes.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace velmotest {

std::string Hex(const std::string& pairs) {
  std::string out;
  int high = -1;
  for (char c : pairs) {
    if (c == ' ' || c == '\n') continue;
    // std::stoi throws std::invalid_argument for a character that is no hex digit.
    const int v = std::stoi(std::string(1, c), nullptr, 16);
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd number of hex digits");
  return out;
}

std::string ShowHex(const std::string& bytes) {
  std::string out;
  char pair[4];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02X ", c);
    out += pair;
  }
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string Big(std::uint32_t value, int width) {
  std::string out;
  // The width must not exceed 4, as shifting 32 bits by 32 or more is undefined; 0x0102 in 2 bytes
  // gives 01 02.
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i)));
  return out;
}

namespace {

// 14 cells from the seed: letters of both cases, blanks as asterisks.
std::string Cells(unsigned seed, int row) {
  std::string cells;
  for (int x = 0; x < 14; ++x) {
    // v runs from 0 to 29: odd letters are capitals and 26 to 29 blanks, so seed 0, row 0 gives
    // aDgJmPsVy*aDgJ.
    const unsigned v = (seed * 31 + static_cast<unsigned>(row) * 7 + static_cast<unsigned>(x) * 3) % 30;
    cells.push_back(v < 26 ? static_cast<char>((v % 2 ? 'A' : 'a') + v) : '*');
  }
  return cells;
}

std::string Category(unsigned seed) { return "Cat " + std::to_string(seed % 100000); }

}  // namespace

std::string PuzzleSource(unsigned seed) {
  std::string out;
  for (int row = 0; row < 4; ++row) out += std::to_string(row + 1) + Cells(seed, row) + "\n";
  return out + "5" + Category(seed) + "\n";
}

std::string PuzzleRecord(unsigned seed) {
  std::string record;
  for (int row = 0; row < 4; ++row) {
    std::string cells = Cells(seed, row);
    for (char& c : cells) {
      if (c == '*') c = ' ';
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    // The corners are starred after the loop, which would turn them into blanks.
    if (row == 0 || row == 3) cells.front() = cells.back() = '*';
    record += cells + '\0';
  }
  std::string category = Category(seed);
  // The text has at most 9 characters, so this only pads; 4 rows of 15 bytes and these 15 make 75.
  category.resize(15, '\0');
  return record + category;
}

std::string Puzzles(unsigned n) {
  std::string source;
  for (unsigned i = 0; i < n; ++i) source += PuzzleSource(i);
  return source;
}

std::string Records(unsigned n) {
  std::string work;
  for (unsigned i = 0; i < n; ++i) work += PuzzleRecord(i);
  return work;
}

}  // namespace velmotest
