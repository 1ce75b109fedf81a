// A unified diff, as diff -u writes it and patch applies it: hunks of the
// lines that differ, three lines of context around them.
#pragma once

#include <cstdio>
#include <string>

namespace velmo {

// The diff from `before` to `after`, the file `name` in both headers;
// nothing where they are the same. Lines end at line feeds, the bytes as they are.
void WriteUnifiedDiff(std::FILE* out, const char* name, const std::string& before, const std::string& after);

}  // namespace velmo
