/*
 * Creates, fills and publishes one run's work file; a short write counts as failure, and rewinding
 * follows only a successful publish.
 */
#include "source/workfile.h"

namespace velmo {

bool CreateWorkFile(NewFile& work) { return OpenNew(work, kWorkFileName, Follow::kName); }

bool WriteBytes(std::FILE* outfile, const unsigned char* bytes, std::size_t size) {
  return std::fwrite(bytes, 1, size, outfile) == size;
}

bool PublishWorkFile(NewFile& work) {
  return Publish(work, true) && std::fseek(work.stream, 0, SEEK_SET) == 0;
}

}  // namespace velmo
