// Path operations of start-up that need no platform.
#include "app/folders.h"

#include "base/limits.h"
#include "base/text.h"

void stripFileName(char* path) {
    uint32_t length = textLength(path);
    while (length > 0 && path[length - 1] != '\\') --length;
    if (length > 0) path[length] = '\0'; // keep everything up to and including the backslash
}

// For " C:\a ;; D:\b c" `take` gets "C:\a" and then "D:\b c": spaces inside a name stay.
bool eachListedFolder(const char* list, bool (*take)(const char* folder, void* context),
                      void* context) {
    char folder[TextSize];
    for (const char* at = list; *at;) {
        while (*at == ' ' || *at == ';') ++at;
        const char* end = at;
        while (*end && *end != ';') ++end;
        // Kept before the trailing spaces are trimmed, so the walk goes on at the separator.
        const char* next = end;
        while (end > at && end[-1] == ' ') --end;
        // Only separators were left, and `next` is the end of the text.
        if (end == at) {
            at = next;
            continue;
        }
        // An item of exactly TextSize characters would leave no room for its terminator.
        if (uint32_t(end - at) >= TextSize) return false;
        copyLeft(at, folder, uint32_t(end - at));
        if (!take(folder, context)) return false;
        at = next;
    }
    return true;
}

bool appendListedFolder(char* list, const char* folder) {
    // Joined apart from `list`, which is replaced only once both joins have fitted.
    char joined[TextSize];
    if (!list[0]) return joinTexts(list, folder, "");
    if (!joinTexts(joined, list, "; ") || !joinTexts(joined, joined, folder)) return false;
    copyText(joined, list);
    return true;
}
