// Writes the part of the page's script that holds the handheld's character
// set as VelmoDB reads it: the character of each byte, so that the page
// shows, and hands back, the bytes the programs read and write.
//   charset OUT.js
#include <cstdio>

#include "charset/charset.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: charset OUT.js\n", stderr);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fputs("// The character of each byte, as VelmoDB reads it: written from its own table.\n"
             "page.charset = [",
             out);
  for (int b = 0; b < 256; ++b) {
    std::fprintf(out, "%s%u", b ? (b % 16 ? ", " : ",\n  ") : "\n  ",
                 static_cast<unsigned>(velmo::Windows1252Character(static_cast<unsigned char>(b))));
  }
  std::fputs(",\n];\n", out);
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
