// The running system's version, as the platform reports it, and its description.
#pragma once

#include "about/system.h"

// Replaces `out` (a text of TextSize bytes) with the description of the running system.
void describeSystem(char* out);

// The true version from ntdll's RtlGetVersion, which no compatibility shim bends; false when
// ntdll has no such entry or the query fails.
bool readTrueVersion(VersionRecord& version);
// The version from GetVersionExA, which reports 6.2 to a program whose manifest does not name
// Windows 8.1 or later; the extended record first, then the plain one. False when both fail.
bool readReportedVersion(VersionRecord& version);
