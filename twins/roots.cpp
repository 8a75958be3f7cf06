// The folders of one search: each once, the reference first, and the prefix all their paths share.
#include "twins/roots.h"

#include "base/text.h"
#include "files/folder_walk.h"

namespace {

char folded(char c) {
    return PathSeparator[0] == '\\' && c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isSeparator(char c) {
    return c == PathSeparator[0] || c == '/';
}

// Adds the folder unless it is one the roots hold already; false when its prefix does not fit.
bool addRoot(SearchRoots& roots, const char* folder, uint32_t* used) {
    char own[TextSize];
    if (!folderPrefix(own, folder)) return false;
    for (uint32_t root = 0; root < roots.count; ++root)
        if (sameFolder(roots.own[root], own)) return true;
    uint32_t length = textLength(own);
    if (uint64_t(*used) + length + 1 > sizeof roots.prefixes) return false;
    char* kept = roots.prefixes + *used;
    copyText(own, kept);
    *used += length + 1;
    roots.folder[roots.count] = folder;
    roots.own[roots.count++] = kept;
    return true;
}

// The longest start of every folder's prefix that ends in a separator.
void sharedPrefix(SearchRoots& roots) {
    uint32_t length = textLength(roots.own[0]);
    for (uint32_t root = 1; root < roots.count; ++root) {
        uint32_t same = 0;
        while (same < length && roots.own[root][same] == roots.own[0][same]) ++same;
        length = same;
    }
    while (length > 0 && !isSeparator(roots.own[0][length - 1])) --length;
    copyLeft(roots.own[0], roots.prefix, length);
}

} // namespace

bool sameFolder(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (folded(*a) != folded(*b) && !(isSeparator(*a) && isSeparator(*b))) return false;
    return *a == *b;
}

bool gatherRoots(const JobRequest& request, SearchRoots& roots) {
    roots.count = 0;
    uint32_t used = 0;
    bool hasReference = request.folderCount > 0 && request.reference < request.folderCount;
    roots.reference = hasReference;
    if (request.folderCount == 0) {
        if (!addRoot(roots, request.pathA, &used)) return false;
    } else if (hasReference && !addRoot(roots, folderAt(request, request.reference), &used)) {
        return false;
    }
    for (uint32_t place = 0; place < request.folderCount; ++place)
        if (!addRoot(roots, folderAt(request, place), &used)) return false;
    sharedPrefix(roots);
    return true;
}

uint32_t rootOf(const SearchRoots& roots, uint32_t place) {
    uint32_t low = 0, high = roots.count; // first[low] <= place < first[high]
    while (high - low > 1) {
        uint32_t middle = (low + high) / 2;
        if (roots.first[middle] <= place)
            low = middle;
        else
            high = middle;
    }
    return low;
}
