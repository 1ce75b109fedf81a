/*
 * Fills a FileId from fstat or stat through one shared conversion; a failed call yields `{}`,
 * whose false `known` makes SameFile false.
 */
#include "os/fileid.h"

#include <sys/stat.h>

namespace velmo {

namespace {

FileId FromStat(const struct stat& st) {
  return {true, static_cast<unsigned long long>(st.st_dev),
          static_cast<unsigned long long>(st.st_ino), S_ISREG(st.st_mode), S_ISDIR(st.st_mode),
          static_cast<unsigned long long>(st.st_nlink)};
}

}  // namespace

FileId IdOf(std::FILE* file) {
  struct stat st;
  if (fstat(fileno(file), &st) != 0) return {};
  return FromStat(st);
}

FileId IdOf(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) return {};
  return FromStat(st);
}

bool IsLink(const char* path) {
  struct stat st;
  // lstat examines the link itself, where stat would follow it and never report one.
  return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace velmo
