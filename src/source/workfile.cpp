#include "source/workfile.h"

namespace velmo {

std::FILE* CreateWorkFile() { return std::fopen(kWorkFileName, "wb"); }

bool WriteRecord(std::FILE* outfile, const unsigned char record[kRecordSize]) {
  return std::fwrite(record, 1, kRecordSize, outfile) == kRecordSize;
}

bool CloseWritten(std::FILE* file) {
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  return std::fclose(file) == 0 && flushed;
}

}  // namespace velmo
