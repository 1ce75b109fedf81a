#include "source/workfile.h"

namespace velmo {

bool CreateWorkFile(NewFile& work) { return OpenNew(work, kWorkFileName, Follow::kName); }

bool WriteRecord(std::FILE* outfile, const unsigned char record[kRecordSize]) {
  return std::fwrite(record, 1, kRecordSize, outfile) == kRecordSize;
}

bool PublishWorkFile(NewFile& work) {
  return Publish(work, true) && std::fseek(work.stream, 0, SEEK_SET) == 0;
}

}  // namespace velmo
