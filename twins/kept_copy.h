// Which copy of a set of identical files stays, by the rule the user picks. Every front end asks
// here, so that the window's "Select extra copies" and the companion's sets keep the same copy.
// Only real copies are candidates (a file with a name other than a symbolic link): a set keeps
// exactly one of them whatever the rule.
#pragma once

#include <cstdint>

enum KeepRule : uint32_t {
    KeepFirst,     // the first listed (File A of the set's first row in the order shown), a copy
                   // in the reference folder before any other: the listing puts them first
    KeepReference, // the first listed in the reference folder, else the first listed
    KeepOldest,    // the earliest write time
    KeepNewest,    // the latest write time
    KeepShortest,  // the shortest path
    KeepLongest,   // the longest path
};
constexpr uint32_t KeepRules = 6;

// What the rules look at of one copy: its write time when the search opened it (0: unknown,
// which never wins over a known time), the length in bytes of its path (its first name that is
// no link), and whether it lies in the reference folder.
struct KeepCandidate {
    uint64_t written;
    uint32_t pathLength;
    bool inReference;
};

// Whether `candidate` stays rather than `kept`, the one chosen among the copies listed before it.
// Only a strictly better candidate wins, so that a tie keeps the copy listed first: the rule
// never depends on anything but the order the rows are listed (or shown) in.
bool keepsOver(KeepRule rule, const KeepCandidate& candidate, const KeepCandidate& kept);
// The rule's word ("first", "reference", "oldest", "newest", "shortest", "longest"), and the rule
// a word names; false for another word.
const char* keepRuleWord(KeepRule rule);
bool readKeepRule(const char* word, KeepRule* rule);
