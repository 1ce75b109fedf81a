// VelmoDB: converts a puzzle source file into the game's puzzle database.
//
// The run has two phases: the source pass fills the work file with the
// records of every complete puzzle, then the database is written from it.
// Every message goes to standard output.

#include <cstdarg>
#include <cstdio>

#include "os/console.h"
#include "os/fileid.h"
#include "os/format.h"
#include "os/safefile.h"
#include "os/system.h"
#include "pdb/pdbwriter.h"
#include "source/sourcepass.h"
#include "source/workfile.h"

namespace {

using namespace velmo;

// What a script can tell from the exit status.
enum Status : int {
  kClean = 0,       // the database was written and the source had no fault
  kSourceFault = 1, // the database was written, but the source pass ended at a fault
  kNoDatabase = 2,  // this run wrote no database
};

constexpr char kBanner[] =
    "\n\n"
    "=================================\n"
    "Velmo Database Creator\n"
    "Version 1.00\n"
    "\n"
    "Turns puzzle source files into\n"
    "puzzle databases for the game.\n"
    "\n"
    "Written by the VelmoDB developers.\n"
    "Free to use, copy and share.\n"
    "=================================\n"
    "\n";

constexpr std::size_t kDescriptionMax = kNameSize - 1;

// One formatted print, shown at once: the progress message must stand on the
// screen while the pass runs.
// The names in them are UTF-8.
VELMO_PRINTF(1, 2) void Say(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  char text[2 * kPathMax + 128];
  int n = -1;
  if (ShowsCharacters(stdout)) {
    std::va_list copy;
    va_copy(copy, args);
    n = std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
  }
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof text) {
    PutText(stdout, text, static_cast<std::size_t>(n), Charset::kUtf8);
  } else {
    std::vprintf(format, args);
  }
  va_end(args);
  std::fflush(stdout);
}

// The message for a pass that ended before the end of the source; none for a
// clean pass. Each ends with one line break, so "Finished!" starts the next line.
void ReportPassEnd(const PassResult& pass, const char* source) {
  switch (pass.end) {
    case PassEnd::kEndOfSource:
    case PassEnd::kWriteFailed: break;
    case PassEnd::kInvalidNumber: Say("\n\nERROR:  Invalid line number on line %lu!\n", pass.line); break;
    case PassEnd::kInvalidLength: Say("\n\nERROR:  Invalid line length on line %lu!\n", pass.line); break;
    case PassEnd::kDuplicate: Say("\n\nERROR:  Duplicate puzzle line on line %lu!\n", pass.line); break;
    case PassEnd::kTooMany: Say("\n\nERROR:  Too many puzzles on line %lu!\n", pass.line); break;
    case PassEnd::kReadFailed: Say("\n\nERROR:  Unable to read %s!\n", source); break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  HoldOwnConsole();
  Arguments(argc, argv);
  WritesFailRatherThanSignal();
  Say("%s", kBanner);
  if (argc != 4) {
    Say("USAGE:  VelmoDB [inputfile.vdb] [outputfile.pdb] [\"Description\"]\n\n");
    return kNoDatabase;
  }
  const char* source = argv[1];
  const char* database = argv[2];
  char name[kNameSize] = {};
  std::size_t length = 0;
  if (!DescriptionBytes(argv[3], name, kDescriptionMax, length) || length < 1) {
    Say("ERROR:  Description is invalid.\n\n");
    return kNoDatabase;
  }

  // The translation of text happens in our own reader, the same everywhere.
  std::FILE* infile = OpenFile(source, "rb");
  const FileId sourceId = infile ? IdOf(infile) : FileId{};
  if (!infile || sourceId.directory) {
    if (infile) std::fclose(infile);
    Say("ERROR:  Unable to open %s!\n\n", source);
    return kNoDatabase;
  }
  // One file named twice would be replaced before it is read, or the
  // database would take the work file's place.
  const FileId workId = IdOf(kWorkFileName);
  const FileId databaseId = IdOf(database);
  const char* collision = nullptr;
  const char* named = database;
  if (SameFile(sourceId, workId)) {
    collision = "ERROR:  Source %s is the work file velmodb.tmp!\n\n";
    named = source;
  } else if (SameFile(databaseId, sourceId)) {
    collision = "ERROR:  Database %s is the source file!\n\n";
  } else if (SameFile(databaseId, workId) || LeadsTo(database, kWorkFileName)) {
    collision = "ERROR:  Database %s is the work file velmodb.tmp!\n\n";
  }
  if (collision) {
    std::fclose(infile);
    Say(collision, named);
    return kNoDatabase;
  }
  NewFile work;
  if (!CreateWorkFile(work)) {
    std::fclose(infile);
    Say("ERROR:  Unable to open velmodb.tmp!\n\n");
    return kNoDatabase;
  }
  // Every stream is read and written a block at a time already: a stream
  // buffer would only add a copy.
  std::setvbuf(work.stream, nullptr, _IONBF, 0);
  std::setvbuf(infile, nullptr, _IONBF, 0);
  Say("Processing...  ");

  static_assert(sizeof(TextReader) < 128 * 1024, "the reader lives on the stack");
  TextReader in;
  StartText(in, infile);
  Collector collector;
  StartCollecting(collector, work.stream);
  const PassResult pass = SourcePass(in, collector);
  std::fclose(infile);
  if (pass.end == PassEnd::kWriteFailed || !PublishWorkFile(work)) {
    CloseNew(work);
    Say("\n\nERROR:  Unable to write velmodb.tmp!\n\n");
    return kNoDatabase;
  }
  ReportPassEnd(pass, source);
  const std::uint16_t records = collector.records;

  NewFile db;
  if (!OpenNew(db, database, Follow::kLinks)) {
    CloseNew(work);
    Say("\n\nERROR:  Unable to open %s!\n\n", database);
    return kNoDatabase;
  }
  std::setvbuf(db.stream, nullptr, _IONBF, 0);
  const WriteResult result = WriteDatabase(name, records, work.stream, db.stream);
  const bool flushed = result == WriteResult::kWritten && std::fflush(db.stream) == 0;
  const long position = flushed ? std::ftell(db.stream) : -1;
  const bool published = flushed && Publish(db, false);
  CloseNew(work);
  if (!published) {
    // The old database stays as it was; the new one is dropped.
    CloseNew(db);
    if (result == WriteResult::kReadFailed) {
      Say("\n\nERROR:  Unable to read velmodb.tmp!\n\n");
    } else {
      Say("\n\nERROR:  Unable to write %s!\n\n", database);
    }
    return kNoDatabase;
  }
  // A pipe has no position; every byte was written, so the size is known.
  const unsigned long total =
      position >= 0 ? static_cast<unsigned long>(position) : DatabaseSize(records);

  Say("Finished!\n\n");
  Say("- %u puzzles written.\n", unsigned{records});
  Say("- %u bytes each.\n", unsigned{kRecordSize});
  Say("- %lu puzzle bytes.\n", static_cast<unsigned long>(std::uint32_t{records} * kRecordSize));
  Say("- %lu total bytes.\n\n", total);
  return pass.end == PassEnd::kEndOfSource ? kClean : kSourceFault;
}
