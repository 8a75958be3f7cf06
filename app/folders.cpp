// Path operations of start-up that need no platform.
#include "app/folders.h"

#include "base/text.h"

void stripFileName(char* path) {
    uint32_t length = textLength(path);
    while (length > 0 && path[length - 1] != '\\') --length;
    if (length > 0) path[length] = '\0'; // keep everything up to and including the backslash
}
