// Fuzzes the text helpers: each operation with fuzzed arguments inside its contract, on heap
// buffers of exactly the size the result needs, so that AddressSanitizer sees any byte read or
// written outside them; joinTexts also with texts far longer than it accepts. The results are
// checked against plain forms of the same contracts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/limits.h"
#include "base/text.h"

namespace {

using Buffer = std::unique_ptr<char[]>;

void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "text_fuzz: %s\n", what);
    std::abort();
}

// A heap buffer of exactly `size` bytes holding `bytes` (which may be shorter).
Buffer exactBuffer(const std::string& bytes, size_t size) {
    Buffer buffer(new char[size]);
    std::memcpy(buffer.get(), bytes.data(), std::min(bytes.size(), size));
    return buffer;
}

// A zero-terminated text in a buffer of exactly its length plus the terminator.
Buffer exactText(const std::string& text) {
    return exactBuffer(std::string(text.c_str(), text.size()) + '\0', text.size() + 1);
}

// A text of up to `most` bytes, without zero bytes.
std::string fuzzedText(FuzzedDataProvider& input, size_t most = TextSize - 1) {
    std::string text = input.ConsumeRandomLengthString(most);
    return text.substr(0, text.find('\0'));
}

// Windows-1252 from 0x80 to 0x9F; the five places it leaves undefined keep their own number.
const uint16_t western80To9F[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One file byte as the rows show it: itself below 128, else its Western character in UTF-8.
std::string shownByte(uint8_t value) {
    if (value < 0x80) return std::string(1, char(value));
    uint32_t code = value < 0xA0 ? western80To9F[value - 0x80] : value;
    if (code < 0x800) return {char(0xC0 | (code >> 6)), char(0x80 | (code & 0x3F))};
    return {char(0xE0 | (code >> 12)), char(0x80 | ((code >> 6) & 0x3F)),
            char(0x80 | (code & 0x3F))};
}

// Runs `operation` into an exact buffer for `expected` and checks that it wrote just that.
template <typename Operation>
void expectWritten(const std::string& expected, Operation operation, const char* what) {
    Buffer destination = exactBuffer("", expected.size() + 1);
    operation(destination.get());
    check(std::memcmp(destination.get(), expected.c_str(), expected.size() + 1) == 0, what);
}

void fuzzNumbers(FuzzedDataProvider& input) {
    int32_t signedValue = input.ConsumeIntegral<int32_t>();
    expectWritten(
        std::to_string(signedValue), [&](char* out) { formatDecimal(signedValue, out); },
        "formatDecimal (signed)");
    uint32_t value = input.ConsumeIntegral<uint32_t>();
    expectWritten(
        std::to_string(value), [&](char* out) { formatDecimal(value, out); },
        "formatDecimal (unsigned)");
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", unsigned(value));
    expectWritten(
        hex, [&](char* out) { formatHex32(value, out); }, "formatHex32");
}

int32_t plainFind(int32_t start, const std::string& source, const std::string& pattern) {
    if (start < 1) return -2;
    if (pattern.size() >= source.size()) return -1;
    int32_t lastPlace = int32_t(source.size() - pattern.size()) + 1;
    if (start > lastPlace) return -2;
    size_t found = source.find(pattern, size_t(start - 1));
    return found == std::string::npos ? 0 : int32_t(found) + 1;
}

void fuzzFind(FuzzedDataProvider& input) {
    std::string source = fuzzedText(input), pattern = fuzzedText(input, 8);
    if (pattern.empty()) pattern = "\\"; // no caller looks for an empty pattern
    int32_t start = input.ConsumeBool() ? input.ConsumeIntegral<int32_t>()
                                        : input.ConsumeIntegralInRange<int32_t>(-1, 601);
    Buffer heldSource = exactText(source), heldPattern = exactText(pattern);
    check(findText(start, heldSource.get(), heldPattern.get()) == plainFind(start, source, pattern),
          "findText");
}

void fuzzCopies(FuzzedDataProvider& input) {
    std::string first = fuzzedText(input, 300), second = fuzzedText(input, 299);
    Buffer source = exactText(second);
    Buffer joined = exactBuffer(first + '\0', first.size() + second.size() + 1);
    appendText(joined.get(), source.get());
    check(std::string(joined.get()) == first + second, "appendText");
    expectWritten(
        second, [&](char* out) { copyText(source.get(), out); }, "copyText");
    check(textLength(source.get()) == second.size(), "textLength");

    uint32_t tail = input.ConsumeIntegralInRange<uint32_t>(0, TextSize);
    std::string expectedTail = second.substr(second.size() - std::min<size_t>(tail, second.size()));
    expectWritten(
        expectedTail, [&](char* out) { copyTail(source.get(), out, tail); }, "copyTail");

    // copyLeft copies exactly n bytes, zeros included, so its source need hold only those.
    std::string raw = input.ConsumeRandomLengthString(64);
    Buffer rawSource = exactBuffer(raw, raw.size());
    Buffer left = exactBuffer("", raw.size() + 1);
    copyLeft(rawSource.get(), left.get(), uint32_t(raw.size()));
    check(std::memcmp(left.get(), raw.data(), raw.size()) == 0 && left[raw.size()] == '\0',
          "copyLeft");
}

// joinTexts is the one helper that checks for room: any lengths, into exactly one text buffer.
void fuzzJoin(FuzzedDataProvider& input) {
    std::string first = fuzzedText(input, 2 * TextSize), second = fuzzedText(input, 2 * TextSize);
    bool fits = first.size() + second.size() < TextSize;
    Buffer heldFirst = exactText(first), heldSecond = exactText(second);
    Buffer destination = exactBuffer("", TextSize);
    check(joinTexts(destination.get(), heldFirst.get(), heldSecond.get()) == fits,
          "joinTexts: whether it fits");
    check(std::string(destination.get()) == (fits ? first + second : ""), "joinTexts: the join");
    if (first.size() >= TextSize) return;
    Buffer inPlace = exactBuffer(first + '\0', TextSize); // a folder joined onto itself
    check(joinTexts(inPlace.get(), inPlace.get(), heldSecond.get()) == fits,
          "joinTexts in place: whether it fits");
    check(std::string(inPlace.get()) == (fits ? first + second : ""), "joinTexts in place");
}

void fuzzDescriptions(FuzzedDataProvider& input) {
    uint8_t value = input.ConsumeIntegral<uint8_t>();
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02Xh", unsigned(value));
    std::string expected = value < 32 ? hex : '"' + shownByte(value) + '"';
    expectWritten(
        expected, [&](char* out) { describeByte(value, out); }, "describeByte");

    std::string bytes = input.ConsumeRandomLengthString(20);
    uint32_t n = uint32_t(bytes.size());
    Buffer first = exactBuffer(bytes, bytes.size());
    std::string shown = "\"";
    for (size_t place = 0; place < bytes.size() && bytes[place] != '\0'; ++place)
        shown += shownByte(uint8_t(bytes[place]));
    shown += '"';
    expectWritten(
        shown,
        [&](char* out) { describeBytes(reinterpret_cast<const uint8_t*>(first.get()), out, n); },
        "describeBytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 4)) {
    case 0: fuzzNumbers(input); break;
    case 1: fuzzFind(input); break;
    case 2: fuzzCopies(input); break;
    case 3: fuzzJoin(input); break;
    default: fuzzDescriptions(input); break;
    }
    return 0;
}
