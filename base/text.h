// Text helpers: numbers and file bytes in the forms the result rows show, and the searching,
// copying and joining the program does on its zero-terminated 8-bit texts. No operation
// allocates. Every one but joinTexts trusts the caller for room.
#pragma once

#include <cstdint>

// The value in decimal: "0", the digits, or "-" and the digits of the magnitude.
void formatDecimal(int32_t value, char* destination);
// An unsigned value (a byte position, a size, a count) in decimal, never with a sign: up to 20
// digits.
void formatDecimal(uint32_t value, char* destination);
void formatDecimal(uint64_t value, char* destination);
// An unsigned value in decimal with a comma between each group of three digits, as sizes are
// shown to people ("1,234,567"): up to 26 characters.
void formatGrouped(uint64_t value, char* destination);
// Always 8 upper-case hexadecimal digits, most significant first.
void formatHex32(uint32_t value, char* destination);
// The 1-based place of the first `pattern` in `source` at or after `start`; 0 when there is none;
// -1 when the pattern is as long as the source or longer; -2 when `start` is below 1 or past the
// last place the pattern could begin.
int32_t findText(int32_t start, const char* source, const char* pattern);
// Adds `source` at the end of `destination`; returns `destination`.
char* appendText(char* destination, const char* source);
// Copies `source`, terminator included.
void copyText(const char* source, char* destination);
// Copies exactly the first `n` bytes (zero bytes among them) and ends the copy after them.
char* copyLeft(const char* source, char* destination, uint32_t n);
// Copies the last `n` bytes and the terminator; the whole source when `n` reaches its length.
char* copyTail(const char* source, char* destination, uint32_t n);
// Bytes before the terminator.
uint32_t textLength(const char* text);
// `first` followed by `second` into `destination` when the join fits a text of TextSize bytes
// (terminator included); otherwise false, with `destination` left empty.
bool joinTexts(char* destination, const char* first, const char* second);

// One file byte as text, without an end: bytes below 128 as they are, the others as the Western
// code page shows them, in UTF-8 (two or three bytes). Returns where the next character goes.
char* putFileByte(uint8_t value, char* destination);
// The character the Western code page (Windows-1252) gives a byte, as a Unicode code point: the
// five places it leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their own number.
uint32_t westernCharacter(uint8_t value);
// A character of the Basic Multilingual Plane in UTF-8, without an end; where the next goes.
char* putCharacter(uint32_t code, char* destination);
// One differing byte as the Details column shows it: a control byte (below 32) as two hexadecimal
// digits and "h" (0Ah); any other byte between double quotes. Bytes from 128 up are shown as the
// Western code page (Windows-1252) shows them, written as UTF-8, so that no two bytes look alike.
void describeByte(uint8_t value, char* destination);
// Up to `n` bytes between double quotes, stopping at a zero byte; bytes from 128 up as in
// describeByte, other bytes as they are.
void describeBytes(const uint8_t* first, char* destination, uint32_t n);
// The first `n` bytes of a run of differing bytes in File A and in File B, as the Details column
// shows them: one byte as describeByte shows it; more, while every one of both files is text
// (from 32 up, as the Western code page shows it, but DEL and the five places it leaves empty),
// between double quotes as describeBytes shows them, and else every one of both in hexadecimal,
// "89 50 4E 47", since a control byte shown as itself would pass for another or for none. Each
// destination takes up to 3n + 3 bytes.
void describeRun(const uint8_t* firstA, const uint8_t* firstB, uint32_t n, char* shownA,
                 char* shownB);
