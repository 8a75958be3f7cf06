// The result rows of a job, kept compactly: blocks of fixed records that never move, and texts
// kept once each in blocks of their own, found again through a hash index.
#include "results/row_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "compare/run_row.h"
#include "base/text.h"

namespace {

// A power of two, as indexSlot's mask needs. With at most half the slots in use, the first index
// serves 512 texts before it doubles.
constexpr uint32_t FirstIndexSlots = 1024;
constexpr uint64_t NoSize = UINT64_MAX; // a row of texts has no sizes

// A folder search's row: the places of its three texts, then what a twin row adds.
struct TwinRecord {
    // First in the record, because storedText reads a text's place at offset 0 of a TextRows
    // record. NoText stands for an empty cell.
    uint32_t places[3];
    uint32_t copySet;
    uint64_t sizeA, sizeB;
};
constexpr uint32_t TextRowBytes = 3 * sizeof(uint32_t);

// A run's record holds a row of texts when its length is 0 (a run is never empty): the places
// of the three texts then stand in its first bytes.
static_assert(sizeof(RunRow::firstA) >= TextRowBytes);

// Takes memory against the store's bound. Null means either that the bound would be passed or that
// malloc failed, and bytesLeft is charged only on success.
void* obtain(RowStore& store, size_t bytes) {
    if (bytes > store.bytesLeft) return nullptr;
    void* block = std::malloc(bytes);
    if (block) store.bytesLeft -= bytes;
    return block;
}

// `bytes` must be the size the block was obtained with, or the budget drifts from what is really
// held.
void release(RowStore& store, void* block, size_t bytes) {
    std::free(block);
    store.bytesLeft += bytes;
}

uint32_t hashOf(const char* text, size_t length) { // FNV-1a
    uint32_t hash = 2166136261u;
    for (size_t at = 0; at < length; ++at) hash = (hash ^ uint8_t(text[at])) * 16777619u;
    return hash;
}

// A place numbers the bytes of all text blocks in one sequence: place 65546 is block 1, offset 10.
const char* textAt(const RowStore& store, uint32_t place) {
    return store.texts[place / TextBlockBytes] + place % TextBlockBytes;
}

// The slot of `text` in the index, or the free slot where it belongs.
uint32_t& indexSlot(const RowStore& store, const char* text, size_t length) {
    // The mask replaces a modulo because the capacity is a power of two. It must not be 0 here, so
    // keepText makes the first index before it looks anything up.
    uint32_t mask = store.indexCapacity - 1;
    for (uint32_t slot = hashOf(text, length) & mask;; slot = (slot + 1) & mask) {
        uint32_t& place = store.textIndex[slot];
        // The probe ends because a free slot exists: the index stays at most half full. The
        // reference returned points into the current index, so it is dead once growIndex has run.
        if (place == NoText || std::strcmp(textAt(store, place), text) == 0) return place;
    }
}

// Doubles the index (or makes the first) so that it stays at most half full.
bool growIndex(RowStore& store) {
    // Doubling 2^31 slots wraps to 0 in 32 bits, which the next line takes as the end of growth.
    uint32_t capacity = store.indexCapacity ? store.indexCapacity * 2 : FirstIndexSlots;
    if (capacity == 0) return false; // past 2^31 slots
    // Old and new index are held together for a while: going from 1024 to 2048 slots takes 8192
    // bytes while the old 4096 are still charged. On failure the old index is left as it was.
    auto* index = static_cast<uint32_t*>(obtain(store, size_t(capacity) * sizeof(uint32_t)));
    if (!index) return false;
    std::fill(index, index + capacity, NoText);
    uint32_t* old = store.textIndex;
    uint32_t oldCapacity = store.indexCapacity;
    // The new index goes in before the texts are entered again, since indexSlot searches whatever
    // the store points to. The texts differ from each other, so each lands in a free slot.
    store.textIndex = index;
    store.indexCapacity = capacity;
    for (uint32_t slot = 0; slot < oldCapacity; ++slot) {
        if (old[slot] == NoText) continue;
        const char* text = textAt(store, old[slot]);
        indexSlot(store, text, std::strlen(text)) = old[slot];
    }
    if (old) release(store, old, size_t(oldCapacity) * sizeof(uint32_t));
    return true;
}

// A new text's place in the blocks: after the last text, or at the start of the next block when
// it does not fit in what is left of the current one.
bool placeText(RowStore& store, uint32_t bytes, uint32_t* place) {
    // Reckoned in 64 bits, as rounding up to the next block can reach 2^32.
    uint64_t at = store.textsUsed;
    // With 65530 bytes used and 10 needed, 6 bytes are skipped and the text starts at 65536, so a
    // text with its terminator lies in one block and can be read as a plain string.
    if (at % TextBlockBytes + bytes > TextBlockBytes) at += TextBlockBytes - at % TextBlockBytes;
    uint64_t block = at / TextBlockBytes;
    if (block >= TextBlocks) return false;
    if (!store.texts[block]) {
        store.texts[block] = static_cast<char*>(obtain(store, TextBlockBytes));
        if (!store.texts[block]) return false;
    }
    *place = uint32_t(at);
    // Filling the last block exactly would give 2^32, which 32 bits can't hold. Clamped to
    // 0xFFFFFFFF, the next text (at least 2 bytes with its terminator) rounds up to block 65536
    // and is refused. For the same reason no text gets the place that equals NoText.
    store.textsUsed = uint32_t(std::min<uint64_t>(at + bytes, 0xFFFFFFFFu));
    return true;
}

// The place of `text`, kept once; NoText for an empty cell. False when memory ran out.
bool keepText(RowStore& store, const char* text, uint32_t* place) {
    *place = NoText;
    if (!text || !*text) return true;
    size_t length = std::min<size_t>(std::strlen(text), TextSize - 1);
    char cut[TextSize]; // a text longer than any the program keeps is kept as it is shown
    if (text[length] != '\0') text = copyLeft(text, cut, uint32_t(length));
    // Growth comes before the lookup, because it frees the table that `slot` would point into.
    // With 1024 slots the 512th text still fits (512 * 2 = 1024) and the next one doubles the
    // index.
    if ((store.indexUsed + 1) * 2 > store.indexCapacity && !growIndex(store)) return false;
    uint32_t& slot = indexSlot(store, text, length);
    if (slot == NoText) {
        // The place is written straight into the free slot, and only on success, so a refused text
        // leaves the slot free.
        if (!placeText(store, uint32_t(length + 1), &slot)) return false;
        std::memcpy(store.texts[slot / TextBlockBytes] + slot % TextBlockBytes, text, length + 1);
        ++store.indexUsed;
    }
    *place = slot;
    return true;
}

constexpr uint32_t FirstNameSlots = 256;
constexpr uint32_t LinkBit = 0x80000000u;      // StoredName::file: the name is a symbolic link
constexpr uint32_t ReferenceBit = 0x40000000u; // and: it lies in the reference folder
constexpr uint32_t FlagBits = LinkBit | ReferenceBit;

StoredName& nameSlot(const RowStore& store, uint32_t text) {
    uint32_t mask = store.namesRoom - 1;
    for (uint32_t slot = (text * 2654435761u) & mask;; slot = (slot + 1) & mask)
        if (store.names[slot].text == NoText || store.names[slot].text == text)
            return store.names[slot];
}

// Doubles the table of names (or makes the first) so that it stays at most half full.
bool growNames(RowStore& store) {
    uint32_t room = store.namesRoom ? store.namesRoom * 2 : FirstNameSlots;
    if (room == 0) return false; // past 2^31 slots
    auto* names = static_cast<StoredName*>(obtain(store, size_t(room) * sizeof(StoredName)));
    if (!names) return false;
    std::fill(names, names + room, StoredName{NoText, 0, 0});
    StoredName* old = store.names;
    uint32_t oldRoom = store.namesRoom;
    store.names = names;
    store.namesRoom = room;
    for (uint32_t slot = 0; slot < oldRoom; ++slot)
        if (old[slot].text != NoText) nameSlot(store, old[slot].text) = old[slot];
    if (old) release(store, old, size_t(oldRoom) * sizeof(StoredName));
    return true;
}

// Keeps what a set row tells of the name at `text`, once per name; false when memory ran out.
bool keepName(RowStore& store, uint32_t text, const CopyName& name) {
    if ((store.namesUsed + 1) * 2 > store.namesRoom && !growNames(store)) return false;
    StoredName& slot = nameSlot(store, text);
    if (slot.text == NoText) ++store.namesUsed;
    slot = {text,
            (name.file & ~FlagBits) | (name.isLink ? LinkBit : 0) |
                (name.inReference ? ReferenceBit : 0),
            name.written};
    return true;
}

// Room for the next row's record; null when it cannot be had.
uint8_t* nextRecord(RowStore& store) {
    // Relaxed is enough: the writing thread is the one that advances the count, so it reads its
    // own value. Nothing is reserved here; until publish, another call gives the same record.
    uint32_t row = store.count.load(std::memory_order_relaxed);
    uint32_t block = row / store.rowsPerBlock;
    if (row == 0x7FFFFFFF || block >= RowBlocks) return nullptr; // the most a list can count
    if (!store.rows[block]) store.rows[block] = static_cast<uint8_t*>(obtain(store, RowBlockBytes));
    if (!store.rows[block]) return nullptr;
    return store.rows[block] + size_t(row % store.rowsPerBlock) * store.rowBytes;
}

// The release pairs with the readers' acquire loads: whoever sees the new count also sees the
// record and the texts written before it.
void publish(RowStore& store) {
    store.count.fetch_add(1, std::memory_order_release);
}

// The held row has its own copy of the text, cut to TextSize - 1 bytes, so it needs no memory from
// the store that has just run out.
void holdText(HeldRow& held, int column, const char* text) {
    size_t length = text ? std::min<size_t>(std::strlen(text), TextSize - 1) : 0;
    if (length) std::memcpy(held.cells[column], text, length);
    held.cells[column][length] = '\0';
}

// Setting `full` makes every later row be refused too, even one that would fit, so the stored rows
// are an unbroken beginning of the run. The false returned is passed on by the callers as their
// own result.
bool holdTextRow(RowStore& store, const char* first, const char* second, const char* third) {
    store.full = true;
    store.held.isRun = false;
    holdText(store.held, 0, first);
    holdText(store.held, 1, second);
    holdText(store.held, 2, third);
    // Cleared so that the set and size of a twin row held earlier don't show beside these texts;
    // storeTwinRow fills them in afterwards.
    holdText(store.held, 3, nullptr);
    holdText(store.held, 4, nullptr);
    return false;
}

// `row` must be below the count. Callers copy the record out with memcpy instead of casting the
// pointer.
const uint8_t* recordOf(const RowStore& store, uint32_t row) {
    return store.rows[row / store.rowsPerBlock] + size_t(row % store.rowsPerBlock) * store.rowBytes;
}

void runCell(const RunRow& run, int column, char* text) {
    char position[RunNumberSize], length[RunNumberSize], details[TextSize];
    formatRunCells(run, position, length, details);
    copyText(column == 0 ? position : column == 1 ? length : details, text);
}

// `places` points at raw bytes because the same three places stand in a twin record or in a run's
// firstA. Columns past the third come out empty.
void textCell(const RowStore& store, const uint8_t* places, int column, char* text) {
    uint32_t place = NoText;
    if (column < 3) std::memcpy(&place, places + column * sizeof(uint32_t), sizeof place);
    copyText(place == NoText ? "" : textAt(store, place), text);
}

// The paths and the percentage are kept as texts; the set and the sizes made into cells as the
// row is shown, in `form`.
void twinCell(const RowStore& store, const TwinRecord& twin, int column, CellForm form,
              char* text) {
    if (column < SetColumn)
        return textCell(store, reinterpret_cast<const uint8_t*>(twin.places), column, text);
    text[0] = '\0';
    if (column == SizeColumn && twin.sizeA == NoSize) return; // a row of texts
    formatTwinCell({nullptr, nullptr, 0, twin.copySet, twin.sizeA, twin.sizeB, {}, {}}, column,
                   form, text);
}

TwinRecord twinAt(const RowStore& store, uint32_t row) {
    TwinRecord twin;
    std::memcpy(&twin, recordOf(store, row), sizeof twin);
    return twin;
}

} // namespace

void emptyStore(RowStore& store, RowShape shape, size_t bound) {
    for (uint8_t*& block : store.rows) {
        if (!block) break; // blocks are obtained in order
        std::free(block);
        block = nullptr;
    }
    for (char*& block : store.texts) {
        if (!block) break;
        std::free(block);
        block = nullptr;
    }
    std::free(store.textIndex);
    store.textIndex = nullptr;
    std::free(store.names);
    store.names = nullptr;
    store.namesRoom = store.namesUsed = 0;
    store.indexCapacity = store.indexUsed = store.textsUsed = 0;
    store.count.store(0, std::memory_order_release);
    store.shape = shape;
    store.rowBytes = shape == RunRows ? sizeof(RunRow) : sizeof(TwinRecord);
    store.rowsPerBlock = uint32_t(RowBlockBytes / store.rowBytes);
    store.bytesLeft = bound;
    store.full = store.heldShown = false;
}

bool storeTextRow(RowStore& store, const char* first, const char* second, const char* third) {
    uint32_t places[3];
    // `full` is tested first, so a full store takes no further texts. If a later cell fails, the
    // texts already kept stay without a row that names them, until the store is emptied.
    if (store.full || !keepText(store, first, &places[0]) || !keepText(store, second, &places[1]) ||
        !keepText(store, third, &places[2]))
        return holdTextRow(store, first, second, third);
    uint8_t* record = nextRecord(store);
    if (!record) return holdTextRow(store, first, second, third);
    if (store.shape == RunRows) {
        // Zeroed so that its length is 0, the mark by which readers tell a row of texts from a
        // run.
        RunRow texts = {};
        std::memcpy(texts.firstA, places, sizeof places);
        std::memcpy(record, &texts, sizeof texts);
    } else {
        // NoSize marks a row that is no twin; storedTwin goes by it.
        TwinRecord texts = {{places[0], places[1], places[2]}, 0, NoSize, NoSize};
        std::memcpy(record, &texts, sizeof texts);
    }
    publish(store);
    return true;
}

bool storeTwinRow(RowStore& store, const TwinRow& twin) {
    char percent[TextSize];
    formatTwinCell(twin, PercentColumn, ShownCell, percent);
    if (store.shape != TextRows) return storeTextRow(store, twin.fileA, twin.fileB, percent);
    uint32_t places[3];
    uint8_t* record = nullptr;
    if (!store.full && keepText(store, twin.fileA, &places[0]) &&
        keepText(store, twin.fileB, &places[1]) && keepText(store, percent, &places[2]) &&
        (!twin.copySet ||
         (keepName(store, places[0], twin.nameA) && keepName(store, places[1], twin.nameB))))
        record = nextRecord(store);
    if (!record) {
        holdTextRow(store, twin.fileA, twin.fileB, percent);
        formatTwinCell(twin, SetColumn, ShownCell, store.held.cells[SetColumn]);
        formatTwinCell(twin, SizeColumn, ShownCell, store.held.cells[SizeColumn]);
        return false;
    }
    TwinRecord kept = {{places[0], places[1], places[2]}, twin.copySet, twin.sizeA, twin.sizeB};
    std::memcpy(record, &kept, sizeof kept);
    publish(store);
    return true;
}

// The store must be of the RunRows shape, whose records are sized for a RunRow, and the run's
// length must not be 0, or it would be read back as a row of texts.
bool storeRunRow(RowStore& store, const RunRow& run) {
    uint8_t* record = store.full ? nullptr : nextRecord(store);
    if (!record) {
        store.full = true;
        store.held.isRun = true;
        store.held.run = run;
        return false;
    }
    std::memcpy(record, &run, sizeof run);
    publish(store);
    return true;
}

uint32_t shownRows(const RowStore& store) {
    // The held row adds one: 100 stored rows show as 101 once both flags are set.
    return store.count.load(std::memory_order_acquire) + (store.full && store.heldShown);
}

int rowColumns(RowShape shape) {
    return shape == RunRows ? RunColumns : TwinColumns;
}

void rowCell(const RowStore& store, uint32_t row, int column, char* text, CellForm form) {
    // A row at or past the count is taken to be the held one, so callers must stay below
    // shownRows.
    if (row >= store.count.load(std::memory_order_acquire)) {
        if (store.held.isRun) return runCell(store.held.run, column, text);
        return copyText(store.held.cells[column], text);
    }
    if (store.shape == TextRows) return twinCell(store, twinAt(store, row), column, form, text);
    const uint8_t* record = recordOf(store, row);
    RunRow run;
    std::memcpy(&run, record, sizeof run);
    if (run.length == 0) return textCell(store, run.firstA, column, text);
    runCell(run, column, text);
}

// The pointer leads into a text block and holds until the store is emptied. `column` must be 0 to
// 2, as it is not checked. The held row gives "".
const char* storedText(const RowStore& store, uint32_t row, int column) {
    if (row >= store.count.load(std::memory_order_acquire)) return "";
    const uint8_t* record = recordOf(store, row);
    uint32_t place;
    std::memcpy(&place,
                record + (store.shape == RunRows ? offsetof(RunRow, firstA) : 0) +
                    column * sizeof(uint32_t),
                sizeof place);
    // In a run these bytes are file data, not places, so the value read above must not be
    // followed.
    if (store.shape == RunRows && storedRunLength(store, row) != 0) return "";
    return place == NoText ? "" : textAt(store, place);
}

uint32_t storedCopySet(const RowStore& store, uint32_t row) {
    if (store.shape != TextRows || row >= store.count.load(std::memory_order_acquire)) return 0;
    return twinAt(store, row).copySet;
}

CopyName storedCopyName(const RowStore& store, uint32_t row, int column) {
    if (!storedCopySet(store, row) || !store.namesRoom) return {};
    const StoredName& name = nameSlot(store, twinAt(store, row).places[column]);
    if (name.text == NoText) return {};
    return {name.file & ~FlagBits, (name.file & LinkBit) != 0, name.written,
            (name.file & ReferenceBit) != 0};
}

bool storedTwin(const RowStore& store, uint32_t row) {
    if (store.shape != TextRows || row >= store.count.load(std::memory_order_acquire)) return false;
    return twinAt(store, row).sizeA != NoSize;
}

uint64_t storedSize(const RowStore& store, uint32_t row) {
    if (store.shape != TextRows || row >= store.count.load(std::memory_order_acquire)) return 0;
    TwinRecord twin = twinAt(store, row);
    return twin.sizeA == NoSize ? 0 : std::max(twin.sizeA, twin.sizeB);
}

// The 0 for a row of texts is its stored length; the held row gives 0 as well.
uint64_t storedRunLength(const RowStore& store, uint32_t row) {
    if (store.shape != RunRows || row >= store.count.load(std::memory_order_acquire)) return 0;
    RunRow run;
    std::memcpy(&run, recordOf(store, row), sizeof run);
    return run.length;
}
