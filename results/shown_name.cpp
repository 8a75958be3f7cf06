// The name-first form of a path in a search of several folders; see shown_name.h.
#include "results/shown_name.h"

#include "base/limits.h"
#include "base/text.h"

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Bytes of `folder` that start `path` up to a separator of the path (the folder's own trailing
// separator or the one after it); 0 when the folder does not hold the path. ASCII letters match
// in either case, as Windows names do.
uint32_t heldBy(const char* folder, const char* path) {
    uint32_t at = 0;
    for (; folder[at]; ++at) {
        char f = folder[at], p = path[at];
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(f) != fold(p) && !(isSeparator(f) && isSeparator(p))) return 0;
    }
    if (at > 0 && isSeparator(folder[at - 1])) return at;
    return isSeparator(path[at]) ? at + 1 : 0;
}

// The last part of a folder's path, without its trailing separator, into `name`: "Backup" of
// "D:\Backup\"; a drive's root stays as it is ("D:\").
void shortName(const char* folder, char* name) {
    uint32_t end = textLength(folder);
    while (end > 0 && isSeparator(folder[end - 1])) --end;
    uint32_t start = end;
    while (start > 0 && !isSeparator(folder[start - 1])) --start;
    if (start == end || (end > 0 && folder[end - 1] == ':')) {
        copyText(folder, name);
        return;
    }
    copyLeft(folder + start, name, end - start);
}

} // namespace

void shownFileName(const char* path, const char* folders, uint32_t count, char* text) {
    const char *holder = nullptr, *folder = folders;
    uint32_t held = 0;
    for (uint32_t place = 0; place < count; ++place, folder += textLength(folder) + 1) {
        uint32_t length = heldBy(folder, path);
        if (length > held) {
            held = length;
            holder = folder;
        }
    }
    if (!holder) return copyText(path, text);
    const char* relative = path + held;
    const char* name = relative;
    for (const char* at = relative; *at; ++at)
        if (isSeparator(*at)) name = at + 1;
    char where[TextSize];
    shortName(holder, where);
    if (name > relative) {
        char within[TextSize];
        copyLeft(relative, within, uint32_t(name - relative - 1));
        char separator[2] = {path[held - 1], '\0'}; // the path's own kind
        if (!joinTexts(where, where, isSeparator(where[textLength(where) - 1]) ? "" : separator) ||
            !joinTexts(where, where, within))
            return copyText(path, text);
    }
    if (!joinTexts(text, name, " \xE2\x80\x94 ") || !joinTexts(text, text, where))
        copyText(path, text);
}
