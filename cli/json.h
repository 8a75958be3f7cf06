// The companion's JSON document (twins --json), for scripts: the search's request, every row as
// it comes, then the sets with the copy that stays and the closing figures. README.md and
// docs/behaviour.md describe its shape.
#pragma once

#include <string>

#include "compare/job.h"

// A text as a JSON string, quotes included: well-formed UTF-8 as it is, but for the quote, the
// backslash and every control character (C0, DEL, C1), which are escaped; a byte outside
// well-formed UTF-8 (a POSIX name may hold any) as the lone surrogate \udcNN, as Python's
// "surrogateescape" reads it, so that os.fsencode gives the name's bytes back.
std::string jsonString(const char* text);

// The document's head, before the search: what was asked.
void writeJsonHead(const JobRequest& request, bool unique);
// A twin row; a row of texts (a file that could not be compared, a file with no twin in the
// reference, or the closing row, which is held for the end).
void writeJsonTwinRow(const TwinRow& row);
void writeJsonRow(const char* first, const char* second, const char* third, bool closing);
// The sets, the closing figures and the document's end.
void writeJsonEnd();
