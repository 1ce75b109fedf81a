// Diagnostics as data, for programs rather than people: JSON Lines, one
// object a diagnostic, and SARIF 2.1.0 for code scanning. The man page
// holds their schema; what is written here is kept stable for it.
#pragma once

#include <cstdio>

#include "check/report.h"

namespace velmo {

// One diagnostic, its message already put together (`message`, NUL-ended).
void WriteJson(Reporter& r, const Place& at, Severity severity, const char* message);
void WriteSarif(Reporter& r, const Place& at, Severity severity, const char* message);

// Closes a JSON object left open for its notes.
void CloseJson(Reporter& r);

void StartSarif(std::FILE* out);
void EndSarif(std::FILE* out);

}  // namespace velmo
