// Sizes shared by every part of the program.
#pragma once

#include <cstdint>

// Every text the program keeps is a zero-terminated buffer of this many bytes: room for a path
// of 32,767 bytes in UTF-8, which holds every path Windows allows (32,767 UTF-16 units) written
// in Latin letters, and any path of 10,922 characters of any script. A path that does not fit
// is "Path too long" wherever it appears, never cut.
constexpr uint32_t TextSize = 32768;
