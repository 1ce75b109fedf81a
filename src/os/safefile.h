// Files that appear whole or not at all. A new file is written where no name
// leads to it (or under a fresh name of its own) and renamed over its final
// name only once complete, so a failure or a kill leaves the old file as it
// was, and two runs never write into each other's files.
#pragma once

#include <cstddef>
#include <cstdio>

namespace velmo {

constexpr std::size_t kPathMax = 4096;

struct NewFile {
  std::FILE* stream;
  bool direct;            // a pipe or device, written in place: nothing to rename
  bool named;             // `temp` exists on disk and is this file
  bool masked;            // signals that would leave `temp` behind are held back
  bool groupKept;         // the new file has the group of the file it replaces (or replaces none)
  char target[kPathMax];  // the final name
  char temp[kPathMax];    // the file's own name until the rename
  unsigned char saved[256];  // the signal mask to restore once no temporary name is left
};

enum class Follow {
  kName,    // the final name itself is replaced, whatever it is (the work file)
  kLinks,   // symbolic links are followed: the file they lead to is replaced (the database)
};

// Opens a new file for `path`, for reading and writing, in the directory of
// its final name. With Follow::kLinks a path that leads to something other
// than a regular file (a pipe, a device) is opened for writing in place.
// False, with nothing created, when the file cannot be made.
bool OpenNew(NewFile& f, const char* path, Follow follow);

// Makes the flushed file the one at its final name, atomically. The stream
// stays open for reading back when `keepOpen`; otherwise it is closed before
// the rename. False, with the old file untouched, when anything failed.
bool Publish(NewFile& f, bool keepOpen);

// Closes the file; one that was not published leaves no name behind.
void CloseNew(NewFile& f);

// True when `path`, its symbolic links followed, would name `name` in the
// current directory, whether or not that file exists yet.
bool LeadsTo(const char* path, const char* name);

}  // namespace velmo
