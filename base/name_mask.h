// Name masks as the folder search's filters take them ("*.jpg;*.png", ".git;node_modules"), and
// sizes as people type them ("10K", "5M", "1G").
#pragma once

#include <cstdint>

// Whether `name` matches one of the masks in `masks`, separated by ";" (spaces around each are
// no part of it): "*" stands for any run of characters, "?" for one byte, and ASCII letters match
// in either case, as Windows names do, so "*.jpg" also takes "IMG_01.JPG". A mask that holds a
// path separator ("/" or "\", which match each other) is matched against `path`, the name's path
// relative to the folder searched; any other against `name` alone. No mask matches nothing.
bool matchesMasks(const char* masks, const char* name, const char* path);
// Whether `masks` holds at least one mask.
bool anyMask(const char* masks);

// A size in bytes from "123", "10K", "5M", "1G", "2T" (units of 1,000, as the program shows
// sizes) or "10KiB", "5MiB", "1GiB", "2TiB" (units of 1,024); a trailing "B" and a space before
// the unit are allowed, and letters in either case. False for anything else or a size past
// 2^64 - 1.
bool readSize(const char* text, uint64_t* bytes);
