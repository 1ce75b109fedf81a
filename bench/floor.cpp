// The benchmark's floor: the file traffic of a conversion and nothing else,
// in one process, in the converter's block size. Reads the source once,
// writes a file the size of the work file, reads it back, and writes a file
// the size of the database; each file is written beside its name and
// renamed over it, as the converter publishes its files (on ext4 a rename
// over a file starts the writeback of the new one, which the converter pays).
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

void WriteBytes(int fd, unsigned long long bytes) {
  while (bytes > 0) {
    const std::size_t n = bytes < kBlock ? static_cast<std::size_t>(bytes) : kBlock;
    if (write(fd, block, n) != static_cast<ssize_t>(n)) Fail("write");
    bytes -= n;
  }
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
  const int work = open("floor.tmp.new", O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (work < 0) Fail("floor.tmp.new");
  WriteBytes(work, std::strtoull(argv[2], nullptr, 10));
  if (rename("floor.tmp.new", "floor.tmp") != 0) Fail("rename");
  if (lseek(work, 0, SEEK_SET) != 0) Fail("lseek");
  ReadAll(work);
  close(work);
  const int db = open("floor.pdb.new", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (db < 0) Fail("floor.pdb.new");
  WriteBytes(db, std::strtoull(argv[3], nullptr, 10));
  if (close(db) != 0) Fail("close");
  if (rename("floor.pdb.new", "floor.pdb") != 0) Fail("rename");
  return 0;
}
