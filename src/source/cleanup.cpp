#include "source/cleanup.h"

#include <cstdint>
#include <cstring>

namespace velmo {

namespace {

constexpr std::uint64_t kBlanks = 1ull << '\0' | 1ull << '\n' | 1ull << '\r' | 1ull << ' ' | 1ull << '\t';

bool IsBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= ' ' && (kBlanks >> u & 1) != 0;
}

}  // namespace

Trimmed Trim(const char* text, std::size_t length) {
  // Most lines end with their line feed alone and start with their text:
  // a byte above ' ' is no blank.
  if (length > 0 && text[length - 1] == '\n') --length;
  if (length > 0 && static_cast<unsigned char>(text[length - 1]) <= ' ') {
    while (length > 0 && IsBlank(text[length - 1])) --length;
  }
  std::size_t lead = 0;
  if (length > 0 && static_cast<unsigned char>(text[0]) <= ' ') {
    while (lead < length && IsBlank(text[lead])) ++lead;
  }
  return {lead, length - lead};
}

std::size_t CleanUp(char* what) {
  // A NUL inside the string ends its text.
  const Trimmed t = Trim(what, std::strlen(what));
  if (t.lead > 0) std::memmove(what, what + t.lead, t.length);
  what[t.length] = '\0';
  return t.length;
}

}  // namespace velmo
