// The file layer on POSIX (placeholder until the engine lands).
#include "compare/files.h"

const char PathSeparator[] = "/";
FileLayer fileLayer = {};
