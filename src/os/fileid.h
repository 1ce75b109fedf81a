// File identity, to catch one file named twice under any spelling, symlink
// or hard link.
#pragma once

#include <cstdio>

namespace velmo {

struct FileId {
  bool known;
  unsigned long long device;
  unsigned long long inode;
  bool regular;
  bool directory;
  unsigned long long names;  // its hard links: the names that lead to it
};

FileId IdOf(std::FILE* file);
FileId IdOf(const char* path);  // follows symlinks; `known` is false if nothing is there

// Whether `path` itself is a symbolic link (on Windows, any reparse point).
bool IsLink(const char* path);

inline bool SameFile(const FileId& a, const FileId& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

}  // namespace velmo
