// The rules for the copy that stays; see kept_copy.h.
#include "twins/kept_copy.h"

#include <cstring>

namespace {

const char* const words[KeepRules] = {"first",  "reference", "oldest",
                                      "newest", "shortest",  "longest"};

// A known time before (or after) another, a known one always before an unknown one.
bool earlier(uint64_t time, uint64_t than) {
    return time != 0 && (than == 0 || time < than);
}

bool later(uint64_t time, uint64_t than) {
    return time != 0 && (than == 0 || time > than);
}

} // namespace

bool keepsOver(KeepRule rule, const KeepCandidate& candidate, const KeepCandidate& kept) {
    switch (rule) {
    case KeepFirst: // a reference copy before any other, wherever the order shown puts it
    case KeepReference: return candidate.inReference && !kept.inReference;
    case KeepOldest: return earlier(candidate.written, kept.written);
    case KeepNewest: return later(candidate.written, kept.written);
    case KeepShortest: return candidate.pathLength < kept.pathLength;
    case KeepLongest: return candidate.pathLength > kept.pathLength;
    default: return false;
    }
}

const char* keepRuleWord(KeepRule rule) {
    return rule < KeepRules ? words[rule] : words[KeepFirst];
}

bool readKeepRule(const char* word, KeepRule* rule) {
    for (uint32_t at = 0; at < KeepRules; ++at)
        if (std::strcmp(word, words[at]) == 0) {
            *rule = KeepRule(at);
            return true;
        }
    return false;
}
