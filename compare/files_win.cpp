// The file layer on Win32 (placeholder until the engine lands).
#include "compare/files.h"

const char PathSeparator[] = "\\";
FileLayer fileLayer = {};
