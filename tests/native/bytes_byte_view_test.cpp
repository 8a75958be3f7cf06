// The byte view's core: the lines it shows, the marks on differing bytes, the next and previous
// run found from any offset whatever the block size, a file changed since the comparison, and
// one cut short or written while the view holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>

#include "bytes/byte_view.h"
#include "fixtures.h"

namespace {

// Writes two files in a scratch folder, opens them as one pair and checks what the byte view makes
// of them: rows and marks, run searches, copied text and change reports. The pair is the state
// that readScreen, the searches and checkPair work on; a read or check that finds a file changed
// leaves that in the pair, and changeText puts it into words. The order of calls therefore matters
// wherever a file is altered between them. Character, digit-count and offset-parsing rules are
// checked from tables or fixed sizes, without files.
class ByteViewTest : public testing::Test {
  protected:
    ScratchFolder folder{"byte-view"};
    std::string pathA = folder / "a.bin";
    std::string pathB = folder / "b.bin";
    BytePair pair = {};

    // Takes the stamps right after writing, so the pair opens as unchanged. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    void open(const std::string& a, const std::string& b) {
        writeFile(pathA, a);
        writeFile(pathB, b);
        ASSERT_EQ(openPair(pair, pathA.c_str(), pathB.c_str(), stampOfPath(pathA.c_str()),
                           stampOfPath(pathB.c_str())),
                  PairOpen);
    }
    // Also runs after tests that closed the pair themselves, so closePair must accept a pair that
    // is already closed.
    void TearDown() override { closePair(pair); }

    // The search's answer, or -1 when it finds nothing.
    int64_t search(uint64_t from, bool forward, uint32_t blockSize) {
        RunSearch run;
        EXPECT_TRUE(beginSearch(run, pair, from, forward, blockSize));
        while (!stepSearch(run, pair, 64)) continue;
        // The outcome is read after endSearch, so ending a search must keep failed, found and
        // result.
        endSearch(run);
        EXPECT_FALSE(run.failed);
        return run.found ? int64_t(run.result) : -1;
    }
};

TEST_F(ByteViewTest, ALineShowsBothFilesWithTheirDifferencesMarked) {
    open("name=Anna\nline\x01two\xE9-and-more", "name=Emma\r\nline\x01two\xE9");
    auto screen = std::make_unique<Screen>();
    ASSERT_TRUE(readScreen(pair, 0, 4, *screen));
    EXPECT_EQ(screen->lines, 4u);
    LineLayout layout = layoutFor(pairLength(pair));
    char text[LineTextSize];
    lineText(*screen, 0, layout, text);
    EXPECT_STREQ(text, "00000000   0   "
                       "6E 61 6D 65 3D 41 6E 6E 61 0A 6C 69 6E 65 01 74  name=Anna.line.t   "
                       "6E 61 6D 65 3D 45 6D 6D 61 0D 0A 6C 69 6E 65 01  name=Emma..line.");
    lineText(*screen, 1, layout, text);
    // E9 fills one cell but takes two UTF-8 bytes, so the padding after it counts characters, not
    // bytes.
    EXPECT_STREQ(text, "00000010  16   "
                       "77 6F E9 2D 61 6E 64 2D 6D 6F 72 65              wo\xC3\xA9-and-more       "
                       "74 77 6F E9                                      two\xC3\xA9            ");
    // Bit 0 is the line's first byte. Clearing bits 0 to 4 ("name=") and bit 8 (the shared "a")
    // leaves 0xFEE0; the line ends differ in length, so everything after them is shifted and
    // differs.
    EXPECT_EQ(lineMarks(*screen, 0), 0xFFFFu & ~0x011Fu); // from "A" on, but the second "a"
    // Bytes 0 to 3 differ and 4 to 11 exist only in A, which gives twelve marks; 12 to 15 exist in
    // neither file and stay unmarked.
    EXPECT_EQ(lineMarks(*screen, 1), 0x0FFFu);            // wherever one file has no byte
    EXPECT_EQ(lineMarks(*screen, 2), 0u);
    EXPECT_EQ(screen->gotA, 28u);
    EXPECT_EQ(screen->gotB, 20u);
}

TEST(ShownCharacter, TheWesternCodePagesCharacterOrADot) {
    const struct {
        uint8_t value;
        Cell shown;
    } cases[] = {{0x00, '.'},    {0x1F, '.'},    {0x20, ' '},    {0x41, 'A'},   {0x7F, '.'},
                 {0x80, 0x20AC}, {0x81, '.'},    {0x82, 0x201A}, {0x8D, '.'},   {0x9D, '.'},
                 {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
    // The int cast makes a failure print the byte's number instead of a raw character.
    for (const auto& c : cases) EXPECT_EQ(shownCharacter(c.value), c.shown) << int(c.value);
}

TEST_F(ByteViewTest, OffsetsTakeTheDigitsTheLongerFileNeeds) {
    // Digits are counted for the last offset, not the length: 100 bytes end at 99, two digits.
    // Hexadecimal never goes below eight here, and 2^36 bytes end at FFFFFFFFF, nine digits.
    EXPECT_EQ(layoutFor(100).hexDigits, 8u);
    EXPECT_EQ(layoutFor(100).decimalDigits, 2u);
    EXPECT_EQ(layoutFor(uint64_t(1) << 36).hexDigits, 9u);
    EXPECT_EQ(layoutFor(100000000000).decimalDigits, 11u); // the last offset, 99,999,999,999
    EXPECT_EQ(layoutFor(100000000001).decimalDigits, 12u);
}

// Where runs start by a plain scan: a differing byte after an agreeing one (or at 0), and the
// shorter file's end when the sizes differ.
std::vector<uint64_t> runStarts(const std::string& a, const std::string& b) {
    std::vector<uint64_t> starts;
    size_t shorter = std::min(a.size(), b.size());
    for (size_t at = 0; at < shorter; ++at)
        if (a[at] != b[at] && (at == 0 || a[at - 1] == b[at - 1])) starts.push_back(at);
    // The tail is a run of its own even when the bytes just before it differ: "abc" against
    // "abXde" gives 2 and 3. The loop stops short of this offset, so the list stays ascending
    // without duplicates, as the binary searches below need.
    if (a.size() != b.size()) starts.push_back(shorter);
    return starts;
}

TEST_F(ByteViewTest, NextAndPreviousRunAgreeWithAPlainScanWhateverTheBlocks) {
    // A fixed seed repeats the same files on every run with the same standard library.
    std::mt19937 random(7);
    for (int pair_ = 0; pair_ < 9; ++pair_) {
        std::string a = patternBytes(200 + pair_ * 37), b = a;
        for (int run = std::uniform_int_distribution<int>(0, 5)(random); run > 0; --run) {
            size_t at = std::uniform_int_distribution<size_t>(0, b.size() - 1)(random);
            size_t length = std::uniform_int_distribution<size_t>(1, 12)(random);
            // Where two runs overlap, the second flip restores the byte, which can split or
            // shorten a run. The expected starts are therefore scanned from the finished bytes,
            // not noted here.
            for (size_t place = at; place < std::min(b.size(), at + length); ++place) b[place] ^= 1;
        }
        // In turn the pairs have equal sizes, B nine bytes shorter, and B six bytes longer.
        if (pair_ % 3 == 1) b.resize(b.size() - 9);
        if (pair_ % 3 == 2) b += "longer";
        open(a, b);
        std::vector<uint64_t> starts = runStarts(a, b);
        uint64_t length = std::max(a.size(), b.size());
        // Whether a run starts depends on the byte before it, which small blocks often leave in
        // another block; with blocks of 1 it always is.
        for (uint32_t blockSize : {1u, 3u, 16u, SearchBlock}) {
            // Steps through 0, 1, 3, 7, 10, 11, 13, 17 and so on, for varied places within the
            // blocks.
            for (uint64_t from = 0; from < length; from += 1 + from % 5) {
                SCOPED_TRACE("pair " + std::to_string(pair_) + ", blocks of " +
                             std::to_string(blockSize) + ", from " + std::to_string(from));
                // Both directions exclude the offset itself. With starts 5 and 20, from 5 the next
                // is 20 and there is no previous; from 7 the previous is 5, the start of the run
                // before or around it.
                auto after = std::upper_bound(starts.begin(), starts.end(), from);
                auto before = std::lower_bound(starts.begin(), starts.end(), from);
                EXPECT_EQ(search(from, true, blockSize),
                          after == starts.end() ? -1 : int64_t(*after));
                EXPECT_EQ(search(from, false, blockSize),
                          before == starts.begin() ? -1 : int64_t(*std::prev(before)));
            }
        }
        closePair(pair);
    }
}

TEST_F(ByteViewTest, AFileChangedSinceTheComparisonIsNoticed) {
    writeFile(pathA, "same bytes");
    writeFile(pathB, "same bytes");
    FileStamp comparedA = stampOfPath(pathA.c_str()), comparedB = stampOfPath(pathB.c_str());
    ASSERT_TRUE(comparedA.known);
    // The new length tells the change even where write times are too coarse to differ.
    writeFile(pathB, "same bytes, and more");
    ASSERT_EQ(openPair(pair, pathA.c_str(), pathB.c_str(), comparedA, comparedB), PairOpen);
    EXPECT_FALSE(pair.changedA);
    EXPECT_TRUE(pair.changedB);
    closePair(pair);
    EXPECT_EQ(openPair(pair, (folder / "missing").c_str(), pathB.c_str(), comparedA, comparedB),
              UnopenedA);
    // B exists, but a pair refused because of A must not keep B's file.
    EXPECT_EQ(pair.fileB, 0);
}

// "41 42" for "AB".
std::string bytesAsHexOf(const std::string& bytes) {
    std::string hex;
    // Unsigned, so that the shift gives an index from 0 to 15 for bytes above 7F too.
    for (unsigned char byte : bytes) {
        if (!hex.empty()) hex += ' ';
        hex += "0123456789ABCDEF"[byte >> 4];
        hex += "0123456789ABCDEF"[byte & 0xF];
    }
    return hex;
}

// A is 32 bytes, B 28 and then cut to 24 while shown: bytes 20 to 23 are still B's own, but
// those B has lost, and all of A's once A is cut to 8, are no difference the view can tell.
TEST_F(ByteViewTest, AFileCutShortWhileShownIsSaidSoAndItsLostBytesAreNoOnesOwn) {
    std::string bytes = patternBytes(32);
    open(bytes, bytes.substr(0, 28));
    auto screen = std::make_unique<Screen>();
    ASSERT_TRUE(readScreen(pair, 0, 2, *screen));
    char text[TextSize];
    changeText(pair, text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(lineMarks(*screen, 1), 0xF000u); // 28 to 31, only in File A

    std::filesystem::resize_file(pathB, 24);
    ASSERT_TRUE(readScreen(pair, 0, 2, *screen)) << "a short read is a change, not a failure";
    EXPECT_EQ(screen->gotB, 24u);
    // The mask equals the one before the cut: bits 8 to 11, the lost bytes, must not join bits 12
    // to 15, which B never had.
    EXPECT_EQ(lineMarks(*screen, 1), 0xF000u) << "24 to 27 are lost from B, not A's own";
    char line[LineTextSize];
    LineLayout layout = layoutFor(pairLength(pair));
    lineText(*screen, 1, layout, line);
    // Eight bytes remain, four lost ones show as -- and the four B never had are blank; the lost
    // bytes' character cells are blank as well.
    EXPECT_EQ(std::string(line).substr(layout.sideB), bytesAsHexOf(bytes.substr(16, 8)) +
                                                          " -- -- -- --              " +
                                                          bytes.substr(16, 8) + "        ");
    changeText(pair, text);
    EXPECT_STREQ(text, "File B has changed while shown: the rows may no longer match the bytes "
                       "shown, and -- marks bytes a file no longer has.");
    EXPECT_EQ(pair.seenB.size, 24u);
    EXPECT_EQ(pair.sizeB, 28u) << "the view keeps its extent";

    std::filesystem::resize_file(pathA, 8);
    RunSearch run;
    ASSERT_TRUE(beginSearch(run, pair, 0, true, SearchBlock));
    while (!stepSearch(run, pair, SearchBlock)) continue;
    endSearch(run);
    // The first 8 bytes agree and A has nothing after them, so the search must fail rather than
    // report a run at 8.
    EXPECT_TRUE(run.failed) << "a search over bytes a file has lost finds nothing in them";
    EXPECT_FALSE(checkPair(pair)) << "the search's read already found A cut short";
    ASSERT_TRUE(readScreen(pair, 0, 2, *screen));
    EXPECT_EQ(lineMarks(*screen, 0), 0u);
    // Even 28 to 31, marked until now as A's own, lose their marks once A has lost them.
    EXPECT_EQ(lineMarks(*screen, 1), 0u);
    std::string copied(hexTextRoom(16), '\0');
    EXPECT_FALSE(bytesAsHex(pair, false, 0, 16, copied.data()));
    changeText(pair, text);
    EXPECT_STREQ(text, "Files A and B have changed while shown: the rows may no longer match the "
                       "bytes shown, and -- marks bytes a file no longer has.");
}

// Written in place, the size kept: only the write time tells, and a check finds it once.
TEST_F(ByteViewTest, AFileWrittenWhileShownIsFoundByACheckAndStaysChanged) {
    open("same bytes", "same bytes");
    ASSERT_FALSE(checkPair(pair));
    auto written = std::filesystem::last_write_time(pathA);
    writeFile(pathA, "SAME BYTES");
    // Sets the time explicitly, since two quick writes could carry the same one.
    std::filesystem::last_write_time(pathA, written + std::chrono::seconds(2));
    EXPECT_TRUE(checkPair(pair));
    EXPECT_FALSE(checkPair(pair)) << "found once";
    EXPECT_TRUE(pair.alteredA);
    EXPECT_FALSE(pair.alteredB);
    char text[TextSize];
    changeText(pair, text);
    EXPECT_STREQ(text, "File A has changed while shown: the rows may no longer match the bytes "
                       "shown.");
    auto screen = std::make_unique<Screen>();
    ASSERT_TRUE(readScreen(pair, 0, 1, *screen));
    // Ten bytes would give 0x3FF; the space at bit 4 has no case and still agrees.
    EXPECT_EQ(lineMarks(*screen, 0), 0x3EFu) << "the view shows the bytes as they are now";
}

TEST_F(ByteViewTest, SelectedBytesCopyAsHexadecimalLines) {
    open(patternBytes(40), patternBytes(40));
    std::string text(hexTextRoom(20), '\0');
    ASSERT_TRUE(bytesAsHex(pair, true, 3, 20, text.data()));
    // Sixteen bytes to a line, with no line break after the last.
    EXPECT_STREQ(text.c_str(), "76 63 6A 71 78 65 6C 73 7A 67 6E 75 62 69 70 77\n64 6B 72 79");
    EXPECT_FALSE(bytesAsHex(pair, false, 30, 20, text.data())); // past the end
}

TEST(ParseOffset, DecimalOrHexAfter0x) {
    // 4294967312 is 2^32 + 16, which 32-bit arithmetic would turn into 16; the two longest numbers
    // lie on either side of the 64-bit limit.
    const struct {
        const char* text;
        bool valid;
        uint64_t value;
    } cases[] = {{"0", true, 0},
                 {"4294967312", true, 4294967312},
                 {" 0x100000010 ", true, 0x100000010},
                 {"0XfF", true, 255},
                 {"18446744073709551615", true, UINT64_MAX},
                 {"18446744073709551616", false, 0},
                 {"", false, 0},
                 {"0x", false, 0},
                 {"12ab", false, 0},
                 {"1 2", false, 0},
                 {"-5", false, 0}};
    for (const auto& c : cases) {
        // Reset for each row, so a partial result, such as 12 from "12ab", would show.
        uint64_t value = 0;
        EXPECT_EQ(parseOffset(c.text, &value), c.valid) << c.text;
        EXPECT_EQ(value, c.value) << c.text; // untouched when refused
    }
}

} // namespace
