#include "source/workfile.h"

namespace velmo {

bool CreateWorkFile(NewFile& work) { return OpenNew(work, kWorkFileName, Follow::kName); }

bool WriteRecords(std::FILE* outfile, const unsigned char* records, std::size_t count) {
  return std::fwrite(records, kRecordSize, count, outfile) == count;
}

bool PublishWorkFile(NewFile& work) {
  return Publish(work, true) && std::fseek(work.stream, 0, SEEK_SET) == 0;
}

}  // namespace velmo
