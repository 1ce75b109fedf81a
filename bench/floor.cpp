// The benchmark's floor: the file traffic of a conversion and nothing else,
// in one process, in the converter's block size, published as the converter
// publishes its files. Reads the source once; writes a file the size of the
// work file as an unnamed file in whole 64 KiB blocks, links it under a
// fresh name and renames it over its final name; reads it back; and writes a
// file the size of the database the same way. (On ext4 a rename over a file
// starts the writeback of the new one, which the converter pays too.)
//   bench_floor SOURCE WORK_BYTES DATABASE_BYTES
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "source/textreader.h"

namespace {

constexpr std::size_t kBlock = velmo::kTextBlock;
unsigned char block[kBlock];

void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

void ReadAll(int fd) {
  for (;;) {
    const ssize_t n = read(fd, block, kBlock);
    if (n < 0) Fail("read");
    if (n == 0) return;
  }
}

int Unnamed() {
  const int fd = open(".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) Fail("O_TMPFILE");
  return fd;
}

void WriteBytes(int fd, unsigned long long bytes) {
  while (bytes > 0) {
    const std::size_t n = bytes < kBlock ? static_cast<std::size_t>(bytes) : kBlock;
    if (write(fd, block, n) != static_cast<ssize_t>(n)) Fail("write");
    bytes -= n;
  }
}

// As the converter: the work file stays open to be read back, the database
// is closed before its rename.
void Publish(int fd, const char* temp, const char* name, bool close) {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  unlink(temp);
  if (linkat(AT_FDCWD, self, AT_FDCWD, temp, AT_SYMLINK_FOLLOW) != 0) Fail("linkat");
  if (close && ::close(fd) != 0) Fail("close");
  if (rename(temp, name) != 0) Fail("rename");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: bench_floor SOURCE WORK_BYTES DATABASE_BYTES\n", stderr);
    return 2;
  }
  const int source = open(argv[1], O_RDONLY);
  if (source < 0) Fail(argv[1]);
  ReadAll(source);
  close(source);
  const int work = Unnamed();
  WriteBytes(work, std::strtoull(argv[2], nullptr, 10));
  Publish(work, "floor.tmp.new", "floor.tmp", false);
  if (lseek(work, 0, SEEK_SET) != 0) Fail("lseek");
  ReadAll(work);
  const int db = Unnamed();
  WriteBytes(db, std::strtoull(argv[3], nullptr, 10));
  Publish(db, "floor.pdb.new", "floor.pdb", true);
  close(work);
  return 0;
}
