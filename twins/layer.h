// The folder search's seams: what tests may put in the place of its own hash or its own choice
// of route, in one table, as the file layer has its operations. The program never changes it;
// plan.cpp holds it.
#pragma once

#include <cstdint>

struct TwinsLayer {
    // The hash by which files of one size are sorted by the first bytes they hold before
    // identical ones are grouped: files with different hashes are never compared there, files
    // with equal ones always byte for byte. Tests put in one that collides.
    uint64_t (*startHash)(const uint8_t* bytes, uint32_t length);
    // Indexes the folder even where sizes leave so few pairs that the search would judge them
    // first, unindexed: tests set it to take the index's route (its windows, its table of pair
    // counts) on folders small enough to make. False in the program, whose route the data choose.
    bool indexFewPairs;
};

extern TwinsLayer twinsLayer;
