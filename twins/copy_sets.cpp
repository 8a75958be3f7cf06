// Sets of identical files, numbered as the rows name them.
#include "twins/copy_sets.h"

#include "base/size_text.h"
#include "base/text.h"
#include "files/files.h"

bool startCopySets(CopySets& copies, uint32_t places) {
    copies = {};
    uint64_t bytes = (uint64_t(places) + 1) * sizeof(uint32_t);
    if (bytes > 0xFFFFFFFFu) return false;
    copies.setOf = reinterpret_cast<uint32_t*>(fileLayer.obtainBlock(uint32_t(bytes)));
    copies.places = copies.setOf ? places : 0;
    return copies.setOf != nullptr;
}

void releaseCopySets(CopySets& copies) {
    if (copies.setOf) fileLayer.releaseBlock(reinterpret_cast<uint8_t*>(copies.setOf));
    copies = {};
}

uint32_t joinCopies(CopySets& copies, uint32_t first, uint32_t second, uint64_t size) {
    if (first >= copies.places || second >= copies.places) return 0;
    uint32_t& setA = copies.setOf[first];
    uint32_t& setB = copies.setOf[second];
    if (setA && setB) return setA; // a later row of two files already counted
    if (!setA && !setB) {
        setA = setB = ++copies.sets;
        copies.files += 2;
    } else {
        // Usually the second file joins the first's set; but a later name of the first file (a
        // hard link, never paired with it) can also bring the set as its File B.
        setA = setB = setA | setB;
        ++copies.files;
    }
    copies.extraBytes += size; // every file but the set's first is an extra copy
    return setA;
}

bool identicalPair(uint32_t percent, uint64_t sizeA, uint64_t sizeB) {
    return percent == 100 && sizeA == sizeB;
}

void describeCopies(const CopySets& copies, char* text) {
    text[0] = '\0';
    if (copies.sets == 0) return;
    char number[24], size[SizeTextSize];
    formatDecimal(copies.files, number);
    appendText(text, number);
    appendText(text, " files in ");
    formatDecimal(copies.sets, number);
    appendText(text, number);
    appendText(text, copies.sets == 1 ? " set of copies; " : " sets of copies; ");
    formatSize(copies.extraBytes, size);
    appendText(text, size);
    appendText(text, " in extra copies");
}
