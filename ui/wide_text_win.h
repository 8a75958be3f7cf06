// Texts that the platform's wide calls give, taken into the program's texts.
#pragma once

#include <windows.h>

// Puts `wide` into `text` (TextSize bytes) in the ANSI code page. False, `text` untouched, when
// it does not fit or holds a character the code page cannot write (which the ANSI calls could not
// open either).
bool textFromWide(const wchar_t* wide, char* text);
