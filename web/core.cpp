// Writes the module of the page's script that holds what the page reads as
// the core defines it: the handheld's character set as VelmoDB reads it (the
// character of each byte), the layout of a stored record, and the comment
// VelmoLayout writes before each puzzle. The page shows, and hands back, the
// bytes the programs read and write, and decodes a record as VelmoDB lays
// it out.
//   core OUT.js
#include <cstddef>
#include <cstdio>

#include "charset/charset.h"
#include "layout/layoutpass.h"
#include "source/record.h"

namespace {

void Constant(std::FILE* out, const char* name, std::size_t value) {
  std::fprintf(out, "  %s: %zu,\n", name, value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: core OUT.js\n", stderr);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fputs("// Written from VelmoDB's own tables.\n"
             "// The character of each byte, as VelmoDB reads it.\n"
             "export const charset = [",
             out);
  for (int b = 0; b < 256; ++b) {
    std::fprintf(out, "%s%u", b ? (b % 16 ? ", " : ",\n  ") : "\n  ",
                 static_cast<unsigned>(velmo::Windows1252Character(static_cast<unsigned char>(b))));
  }
  std::fputs(",\n];\n// A stored record: rows of `row` bytes, the board's `cells` cells each, then the\n"
             "// category at `category`, ended by a zero byte within `categoryMax`; `corners` are\n"
             "// no part of the board.\nexport const record = {\n",
             out);
  Constant(out, "size", velmo::kRecordSize);
  Constant(out, "row", velmo::kRowSize);
  Constant(out, "boardRows", velmo::kBoardRows);
  Constant(out, "cells", velmo::kCells);
  Constant(out, "category", velmo::kRowSize * velmo::kCategoryRow);
  Constant(out, "categoryMax", velmo::kCategoryMax);
  std::fprintf(out, "  corners: [%zu, %zu, %zu, %zu],\n};\n", velmo::kCorners[0], velmo::kCorners[1],
               velmo::kCorners[2], velmo::kCorners[3]);
  // Written as JSON, which a JavaScript string literal takes as it is: the note is ASCII.
  std::fputs("// The comment before each puzzle VelmoLayout lays out: NOTE NAME:LINE: PHRASE.\n"
             "export const phraseNote = \"",
             out);
  for (const char* c = velmo::kPhraseNote; *c; ++c) {
    if (*c == '"' || *c == '\\') std::fputc('\\', out);
    std::fputc(*c, out);
  }
  std::fputs("\";\n", out);
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
