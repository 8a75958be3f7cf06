// Sizes shared by every part of the program.
#pragma once

#include <cstdint>

// Every text the program keeps is a zero-terminated buffer of this many bytes: room for any path
// the platform's dialogs and listings give, 260 UTF-16 units, which in the UTF-8 code page take
// up to 780 bytes and the terminator.
constexpr uint32_t TextSize = 1024;
