// Matching names against masks and reading typed sizes; see name_mask.h.
#include "base/name_mask.h"

namespace {

char folded(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

bool sameChar(char mask, char name) {
    return folded(mask) == folded(name) || (isSeparator(mask) && isSeparator(name));
}

// Whether the mask [mask, maskEnd) matches the whole of `text`. Iterative, with one point to go
// back to at the last "*": a name of thousands of bytes and a mask of many stars stay linear in
// their product at worst, never exponential.
bool matchOne(const char* mask, const char* maskEnd, const char* text) {
    const char* star = nullptr;   // just past the last "*" met
    const char* resume = nullptr; // where the text goes on once that "*" takes one byte more
    while (*text) {
        if (mask < maskEnd && *mask == '*') {
            star = ++mask;
            resume = text;
        } else if (mask < maskEnd && (*mask == '?' || sameChar(*mask, *text))) {
            ++mask;
            ++text;
        } else if (star) {
            mask = star;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (mask < maskEnd && *mask == '*') ++mask;
    return mask == maskEnd;
}

// The next mask of `masks` from `*at`, without its spaces, as [*begin, *end); false at the end.
bool nextMask(const char** at, const char** begin, const char** end) {
    while (**at == ' ' || **at == ';') ++*at;
    if (**at == '\0') return false;
    *begin = *at;
    while (**at && **at != ';') ++*at;
    *end = *at;
    while (*end > *begin && (*end)[-1] == ' ') --*end;
    return true;
}

bool holdsSeparator(const char* begin, const char* end) {
    for (; begin < end; ++begin)
        if (isSeparator(*begin)) return true;
    return false;
}

} // namespace

bool matchesMasks(const char* masks, const char* name, const char* path) {
    const char *at = masks, *begin, *end;
    while (nextMask(&at, &begin, &end))
        if (matchOne(begin, end, holdsSeparator(begin, end) ? path : name)) return true;
    return false;
}

bool anyMask(const char* masks) {
    const char *at = masks, *begin, *end;
    return nextMask(&at, &begin, &end);
}

bool readSize(const char* text, uint64_t* bytes) {
    uint64_t value = 0;
    const char* at = text;
    if (*at < '0' || *at > '9') return false;
    for (; *at >= '0' && *at <= '9'; ++at) {
        if (value > (UINT64_MAX - uint64_t(*at - '0')) / 10) return false;
        value = value * 10 + uint64_t(*at - '0');
    }
    if (*at == ' ') ++at;
    static const char units[] = "kmgt";
    uint32_t power = 0;
    for (uint32_t unit = 0; unit < 4 && power == 0; ++unit)
        if (folded(*at) == units[unit]) power = unit + 1;
    if (power) ++at;
    uint64_t base = 1000;
    if (power && folded(*at) == 'i') {
        base = 1024;
        ++at;
    }
    if (folded(*at) == 'b') ++at;
    if (*at != '\0') return false;
    for (; power > 0; --power) {
        if (value > UINT64_MAX / base) return false;
        value *= base;
    }
    *bytes = value;
    return true;
}
