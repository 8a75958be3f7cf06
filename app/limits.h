// Sizes shared by every part of the program.
#pragma once

#include <cstdint>

// Every text the program keeps is a zero-terminated buffer of this many bytes.
constexpr uint32_t TextSize = 600;
