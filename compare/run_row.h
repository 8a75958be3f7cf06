// The cells of a File-mode row, made from the run the engine found: the same text in the window,
// the console companion and the tests.
#pragma once

#include "compare/run.h"

// Room for the position or the length: the 20 digits of the largest 64-bit value and the end.
constexpr uint32_t RunNumberSize = 21;

// "Position" and "Length" in decimal, and "Details" (at most TextSize bytes with the end):
// `File A is "..", File B is ".."`, a lone byte as describeByte shows it, longer runs as their
// first bytes up to a zero byte.
void formatRunCells(const RunRow& row, char* position, char* length, char* details);
