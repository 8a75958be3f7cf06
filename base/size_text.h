// File sizes as people read them: a few digits and a unit, for the result list's Size column
// and the closing row's figures. Exact byte counts stay with decimalFormat where text is copied.
#pragma once

#include <cstdint>

// Room for the longest form, "999.9 EB" and every form of formatSize, with the terminator.
constexpr uint32_t SizeTextSize = 24;

// "0 bytes", "1 byte", "999 bytes", then decimal units (1 KB = 1,000 bytes) with one decimal
// below 100 of the unit: "1.4 GB", "14.2 MB", "512 KB". The figure is cut, never rounded up,
// so that a size is never shown larger than it is.
void formatSize(uint64_t bytes, char* text);
// `bytes` as a figure of the unit and with the decimals `like` has in formatSize, without the
// unit: 512,000 like 20,000,000 is "0.5" (of "20.0 MB"), so that two sizes read alike.
void formatAmountAs(uint64_t bytes, uint64_t like, char* text);
