// The rows as text, as the list shows them: for the clipboard (tab-separated) and for saved
// results (tab-separated or CSV), written into memory or through a buffer into a file.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

enum TextForm { TabbedText, CsvText };

struct TextSink {
    TextForm form;
    HANDLE file; // where the bytes go; none: they stay in `bytes`, which grows
    char* bytes; // obtained with malloc
    size_t used;
    size_t room;
    bool failed; // memory or the file refused bytes; later bytes are dropped
};

// A sink into memory, or through a buffer into `file`; false when its memory cannot be had.
bool openSink(TextSink& sink, TextForm form, HANDLE file);
// Adds `length` bytes of `text`.
void putText(TextSink& sink, const char* text, size_t length);
// The titles of the list's columns as a line, with "Marked" last when `withMarks`.
void putHeader(TextSink& sink, bool withMarks);
// The row the list shows at `shown` as a line, its cells as they show, and with `withMarks`
// "yes" for a marked row.
void putRow(TextSink& sink, uint32_t shown, bool withMarks);
// Writes what is buffered to the file; false when anything failed along the way.
bool flushSink(TextSink& sink);
void closeSink(TextSink& sink);
