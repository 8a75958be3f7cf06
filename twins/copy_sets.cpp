// Sets of identical files, numbered as the rows name them, and their files told by identity.
#include "twins/copy_sets.h"

#include "base/size_text.h"
#include "base/text.h"

namespace {

constexpr uint8_t IsLink = 1;  // flagsOf: the name is a symbolic link
constexpr uint8_t Counted = 2; // flagsOf at a file's number - 1: the file is counted in its set
constexpr uint32_t FirstKnown = 64;

uint32_t slotOf(const FileIdentity& identity, uint32_t mask) {
    uint64_t mixed = (identity.volume * 0x9E3779B97F4A7C15ull) ^ identity.file ^
                     (identity.fileHigh * 0xC2B2AE3D27D4EB4Full);
    return uint32_t((mixed * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

KnownFile& knownSlot(KnownFile* known, uint32_t room, const FileIdentity& identity) {
    uint32_t mask = room - 1;
    for (uint32_t slot = slotOf(identity, mask);; slot = (slot + 1) & mask)
        if (!known[slot].file || known[slot].identity == identity) return known[slot];
}

// Doubles the table of identities (or makes the first), so that it stays at most half full.
bool growKnown(CopySets& copies) {
    uint64_t room = copies.knownRoom ? uint64_t(copies.knownRoom) * 2 : FirstKnown;
    if (room * sizeof(KnownFile) > BlockLimit) return false;
    auto* known =
        reinterpret_cast<KnownFile*>(fileLayer.obtainBlock(uint32_t(room * sizeof(KnownFile))));
    if (!known) return false;
    for (uint32_t slot = 0; slot < copies.knownRoom; ++slot)
        if (copies.known[slot].file)
            knownSlot(known, uint32_t(room), copies.known[slot].identity) = copies.known[slot];
    if (copies.known) fileLayer.releaseBlock(reinterpret_cast<uint8_t*>(copies.known));
    copies.known = known;
    copies.knownRoom = uint32_t(room);
    return true;
}

// The number of the file the name at `place` opens: that of the first name met with its
// identity, else its own place + 1; 0 when the table of identities cannot grow.
uint32_t fileNumber(CopySets& copies, uint32_t place, const CopyFile& file) {
    if (copies.fileOf[place]) return copies.fileOf[place];
    if (!file.identified) return place + 1; // never one with another name
    if ((copies.knownUsed + 1) * 2 > copies.knownRoom && !growKnown(copies)) return 0;
    KnownFile& slot = knownSlot(copies.known, copies.knownRoom, file.identity);
    if (!slot.file) {
        slot = {file.identity, place + 1};
        ++copies.knownUsed;
    }
    return slot.file;
}

CopyName nameIn(CopySets& copies, uint32_t place, const CopyFile& file) {
    copies.fileOf[place] = fileNumber(copies, place, file);
    if (file.isLink) copies.flagsOf[place] |= IsLink;
    return {copies.fileOf[place], file.isLink, file.written};
}

} // namespace

bool startCopySets(CopySets& copies, uint32_t places) {
    copies = {};
    // Per place its set, its file, its flags, and per set (never more than places) its size and
    // its count of files.
    uint64_t each = sizeof(uint32_t) * 3 + sizeof(uint64_t) + 1;
    uint64_t bytes = (uint64_t(places) + 1) * each;
    if (bytes > BlockLimit) return false;
    uint8_t* block = fileLayer.obtainBlock(uint32_t(bytes));
    if (!block) return false;
    uint64_t room = uint64_t(places) + 1;
    copies.setSize = reinterpret_cast<uint64_t*>(block);
    copies.setOf = reinterpret_cast<uint32_t*>(block + room * 8);
    copies.fileOf = copies.setOf + room;
    copies.realFiles = copies.fileOf + room;
    copies.flagsOf = reinterpret_cast<uint8_t*>(copies.realFiles + room);
    copies.places = places;
    return true;
}

void releaseCopySets(CopySets& copies) {
    if (copies.setSize) fileLayer.releaseBlock(reinterpret_cast<uint8_t*>(copies.setSize));
    if (copies.known) fileLayer.releaseBlock(reinterpret_cast<uint8_t*>(copies.known));
    copies = {};
}

uint32_t joinCopies(CopySets& copies, uint32_t first, uint32_t second, uint64_t size,
                    const CopyFile& fileA, const CopyFile& fileB, CopyName* nameA,
                    CopyName* nameB) {
    if (first >= copies.places || second >= copies.places) return 0;
    uint32_t& setA = copies.setOf[first];
    uint32_t& setB = copies.setOf[second];
    // Usually the second name joins the first's set; but a later name of the first file (a hard
    // link, never paired with it) can also bring the set as its File B.
    uint32_t set = setA | setB;
    if (!set) {
        set = ++copies.sets;
        copies.setSize[set] = size;
    }
    setA = setB = set;
    *nameA = nameIn(copies, first, fileA);
    *nameB = nameIn(copies, second, fileB);
    return set;
}

bool identicalPair(uint32_t percent, uint64_t sizeA, uint64_t sizeB) {
    return percent == 100 && sizeA == sizeB;
}

namespace {

// Counts each set's files once, by their numbers, leaving out those named only through links.
void countFiles(CopySets& copies) {
    copies.files = copies.counted = 0;
    copies.extraBytes = 0;
    for (uint32_t set = 0; set <= copies.sets; ++set) copies.realFiles[set] = 0;
    for (uint32_t place = 0; place < copies.places; ++place) copies.flagsOf[place] &= ~Counted;
    for (uint32_t place = 0; place < copies.places; ++place) {
        uint32_t set = copies.setOf[place], file = copies.fileOf[place];
        if (!set || !file || (copies.flagsOf[place] & IsLink)) continue;
        if (copies.flagsOf[file - 1] & Counted) continue; // another name of a file counted
        copies.flagsOf[file - 1] |= Counted;
        ++copies.realFiles[set];
    }
    for (uint32_t set = 1; set <= copies.sets; ++set) {
        if (copies.realFiles[set] < 2) continue; // one file and links to it: nothing to spare
        ++copies.counted;
        copies.files += copies.realFiles[set];
        copies.extraBytes += (copies.realFiles[set] - 1) * copies.setSize[set];
    }
}

} // namespace

void describeCopies(CopySets& copies, char* text) {
    text[0] = '\0';
    if (!copies.setOf) return;
    countFiles(copies);
    if (copies.counted == 0) return;
    char number[24], size[SizeTextSize];
    formatDecimal(copies.files, number);
    appendText(text, number);
    appendText(text, " files in ");
    formatDecimal(copies.counted, number);
    appendText(text, number);
    appendText(text, copies.counted == 1 ? " set of copies; " : " sets of copies; ");
    formatSize(copies.extraBytes, size);
    appendText(text, size);
    appendText(text, " in extra copies");
}
