// A file's path as a twin row of a search of several folders shows it: its name first, then
// where it lies, from the searched folder it came from, named by its short name:
// "photo.jpg — Backup\2019\trip". Copied and saved text, the companion and tips keep the full
// path.
#pragma once

#include <cstdint>

// `path` in that form into `text` (a text), `folders` being the search's `count` folders one
// after another as JobRequest::folders holds them; the innermost folder that holds the path
// counts. A path that lies in none of them is shown whole.
void shownFileName(const char* path, const char* folders, uint32_t count, char* text);
