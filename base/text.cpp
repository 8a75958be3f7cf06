// Text helpers on zero-terminated 8-bit texts; see text.h for each contract.
#include "base/text.h"

#include <cstring>

#include "base/limits.h"

// Turns numbers and file bytes into text written straight into the caller's buffers, with the
// measuring, searching, copying and joining that goes with it. Decimal forms of every width and
// sign end up in the 64-bit formatDecimal. A file byte goes through westernCharacter to a code
// point and through putCharacter to UTF-8; those steps write no terminator and return the next
// free place, so the describe functions chain them and end the text themselves. describeRun
// chooses one form for the bytes of both files.
void formatDecimal(uint64_t value, char* destination) {
    uint32_t length = 0;
    do { // digits from the least significant one, then reversed in place
        destination[length++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    destination[length] = '\0';
    for (uint32_t low = 0, high = length - 1; low < high; ++low, --high) {
        char kept = destination[low];
        destination[low] = destination[high];
        destination[high] = kept;
    }
}

void formatGrouped(uint64_t value, char* destination) {
    // Room for the 20 digits of 2^64 - 1 and the terminator.
    char digits[21];
    formatDecimal(value, digits);
    uint32_t count = textLength(digits), length = 0;
    for (uint32_t place = 0; place < count; ++place) {
        // A comma goes in wherever the digits left are a multiple of three: for 1234567, before
        // places 1 and 4. Testing `place > 0` keeps 123456 from starting with one.
        if (place > 0 && (count - place) % 3 == 0) destination[length++] = ',';
        destination[length++] = digits[place];
    }
    destination[length] = '\0';
}

void formatDecimal(uint32_t value, char* destination) {
    formatDecimal(uint64_t(value), destination);
}

void formatDecimal(int32_t value, char* destination) {
    // The cast selects the unsigned overload; without it this function would call itself without
    // end.
    if (value >= 0) return formatDecimal(uint32_t(value), destination);
    destination[0] = '-';
    formatDecimal(0u - uint32_t(value), destination + 1); // exact for -2^31 too
}

void formatHex32(uint32_t value, char* destination) {
    destination[8] = '\0';
    for (int place = 7; place >= 0; --place, value >>= 4)
        destination[place] = "0123456789ABCDEF"[value & 0xF];
}

int32_t findText(int32_t start, const char* source, const char* pattern) {
    int32_t sourceLength = int32_t(textLength(source));
    int32_t patternLength = int32_t(textLength(pattern));
    if (start < 1) return -2;
    // Equal lengths are refused before any comparison, so "abc" in "abc" gives -1, not 1.
    if (patternLength >= sourceLength) return -1;
    int32_t lastPlace = sourceLength - patternLength + 1;
    if (start > lastPlace) return -2;
    for (int32_t place = start; place <= lastPlace; ++place) {
        const char* at = source + place - 1;
        if (*at == *pattern && std::memcmp(at, pattern, size_t(patternLength)) == 0) return place;
    }
    return 0;
}

char* appendText(char* destination, const char* source) {
    copyText(source, destination + textLength(destination));
    return destination;
}

void copyText(const char* source, char* destination) {
    std::memcpy(destination, source, textLength(source) + 1);
}

char* copyLeft(const char* source, char* destination, uint32_t n) {
    std::memcpy(destination, source, n);
    destination[n] = '\0';
    return destination;
}

char* copyTail(const char* source, char* destination, uint32_t n) {
    uint32_t length = textLength(source);
    // Comparing first keeps the unsigned subtraction from wrapping when `n` exceeds the length.
    copyText(source + (n < length ? length - n : 0), destination);
    return destination;
}

uint32_t textLength(const char* text) {
    return uint32_t(std::strlen(text));
}

bool joinTexts(char* destination, const char* first, const char* second) {
    uint32_t firstLength = textLength(first);
    uint32_t secondLength = textLength(second);
    // The sum leaves out the terminator, so TextSize - 1 bytes is the longest join that fits. When
    // `destination` is `first`, a refusal empties that text too.
    if (firstLength + secondLength >= TextSize) {
        destination[0] = '\0';
        return false;
    }
    std::memmove(destination, first, firstLength); // the destination may be `first` itself
    std::memcpy(destination + firstLength, second, secondLength + 1);
    return true;
}

namespace {

// Windows-1252 from 0x80 to 0x9F; the five places it leaves undefined keep their own number.
constexpr uint16_t westernHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

uint32_t westernCharacter(uint8_t value) {
    return value >= 0x80 && value < 0xA0 ? westernHighControls[value - 0x80] : value;
}

// Takes code points up to 0xFFFF, as there is no four-byte form. For example, 0xE9 becomes C3 A9,
// and 0x20AC becomes E2 82 AC.
char* putCharacter(uint32_t code, char* destination) {
    if (code < 0x80) {
        *destination++ = char(code);
        return destination;
    }
    if (code < 0x800) {
        *destination++ = char(0xC0 | (code >> 6));
    } else {
        *destination++ = char(0xE0 | (code >> 12));
        *destination++ = char(0x80 | ((code >> 6) & 0x3F));
    }
    *destination++ = char(0x80 | (code & 0x3F));
    return destination;
}

char* putFileByte(uint8_t value, char* destination) {
    return putCharacter(westernCharacter(value), destination);
}

void describeByte(uint8_t value, char* destination) {
    if (value < 32) {
        char digits[9];
        formatHex32(value, digits);
        // Of the eight digits only the last two matter: 10 gives "0000000A", cut to "0A", then
        // "0Ah".
        appendText(copyTail(digits, destination, 2), "h");
        return;
    }
    *destination++ = '"';
    destination = putFileByte(value, destination);
    *destination++ = '"';
    *destination = '\0';
}

void describeBytes(const uint8_t* first, char* destination, uint32_t n) {
    *destination++ = '"';
    for (uint32_t place = 0; place < n && first[place] != 0; ++place)
        destination = putFileByte(first[place], destination);
    *destination++ = '"';
    *destination = '\0';
}

namespace {

bool isTextByte(uint8_t value) {
    if (value < 0x20 || value == 0x7F) return false;
    // From 0x80 to 0x9F, a byte that maps to itself is an undefined place: 0x81 is refused, 0x80
    // (0x20AC) passes. Bytes from 0xA0 also map to themselves, so they must be accepted before
    // that test.
    return value < 0x80 || value >= 0xA0 || westernCharacter(value) != value;
}

bool allText(const uint8_t* first, uint32_t n) {
    for (uint32_t place = 0; place < n; ++place)
        if (!isTextByte(first[place])) return false;
    return true;
}

void describeHex(const uint8_t* first, char* destination, uint32_t n) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (uint32_t place = 0; place < n; ++place) {
        // The space goes before each byte but the first, so none trails.
        if (place) *destination++ = ' ';
        *destination++ = digits[first[place] >> 4];
        *destination++ = digits[first[place] & 15];
    }
    *destination = '\0';
}

} // namespace

void describeRun(const uint8_t* firstA, const uint8_t* firstB, uint32_t n, char* shownA,
                 char* shownB) {
    if (n == 1) {
        describeByte(firstA[0], shownA);
        describeByte(firstB[0], shownB);
    } else if (allText(firstA, n) && allText(firstB, n)) {
        describeBytes(firstA, shownA, n);
        describeBytes(firstB, shownB, n);
    } else {
        describeHex(firstA, shownA, n);
        describeHex(firstB, shownB, n);
    }
}
