// What the programs ask of the operating system beyond the C library:
// the command line and file names as UTF-8, standard input as bytes, and
// the description in the handheld's bytes.
#pragma once

#include <cstddef>
#include <cstdio>

namespace velmo {

// Makes `argv` the command line in UTF-8 where the system hands it over
// otherwise (Windows gives characters); elsewhere it stays as it is.
void Arguments(int& argc, char**& argv);

// fopen by a name in the encoding of `argv`.
std::FILE* OpenFile(const char* path, const char* mode);

// Standard input is read as bytes: the programs translate text themselves.
void BinaryInput();

// Standard output in whole blocks where the C library would hand it over
// a line at a time to a slow layer (the web build's, where each write is a
// call into JavaScript); elsewhere it is buffered as the system does it.
void BlockOutput();

// A write to a pipe whose reader has gone, or past the file size limit,
// fails with an error the run reports, rather than killing the run before
// it can remove its temporary names.
void WritesFailRatherThanSignal();

// A new file that no name leads to, read and written as bytes and gone
// when closed; nullptr when the system gives none.
std::FILE* TemporaryFile();

// The database name for a description argument: its bytes as they are
// where arguments are bytes, its characters in Windows-1252 where they are
// characters. False when it cannot be written so or takes more than `max`
// bytes; `name` has room for `max` bytes.
bool DescriptionBytes(const char* arg, char* name, std::size_t max, std::size_t& length);

}  // namespace velmo
