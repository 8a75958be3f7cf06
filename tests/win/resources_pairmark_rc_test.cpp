// The resources start-up loads and the platform shows: the seven bitmaps with their sizes and
// outline colours, the two icon groups with their images, the version information and the
// manifest's description.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "harness.h"

#include "app/window_state_win.h"
#include "panel/panel_win.h"

namespace {

// Reads back the resources linked into the running test program and compares them with fixed
// sizes, colours and texts. The bitmap tests and one icon test take handles that start-up left in
// `win` and `panel`, so mainWindow() has to run before those are read; the bitmaps then become
// plain pixel arrays through bitmapPixels(). The icon group, version and manifest tests need no
// window, because they ask the module or its file directly. The two outline colours here tell an
// unlit button image from a lit one.
constexpr COLORREF ColdOutline = RGB(0, 0, 0);
constexpr COLORREF HotOutline = RGB(0, 255, 128);

// Once this holds, one channel stands for brightness, which is why the range checks below look at
// red alone.
bool isGrey(COLORREF colour) {
    return GetRValue(colour) == GetGValue(colour) && GetGValue(colour) == GetBValue(colour);
}

struct Skin {
    const char* name;
    HBITMAP cold, hot;
    int width, height;
};

// Calls mainWindow() first so that the handles are copied after start-up has run. The list only
// borrows the handles, so callers must not delete them.
std::vector<Skin> skins() {
    mainWindow();
    return {{"small button", panel.smallButtonCold, panel.smallButtonHot, 54, 18},
            {"big button", panel.bigButtonCold, panel.bigButtonHot, 100, 24},
            {"mode switch", panel.switchCold, panel.switchHot, 24, 24}};
}

TEST(Bitmaps, AllSevenAreLoadedAtTheirSizes) {
    for (const Skin& skin : skins()) {
        SCOPED_TRACE(skin.name);
        for (HBITMAP image : {skin.cold, skin.hot}) {
            Pixels pixels = bitmapPixels(image);
            EXPECT_EQ(pixels.width, skin.width);
            EXPECT_EQ(pixels.height, skin.height);
        }
    }
    // Three skins with two images each make six; the background, which has no hot image, is the
    // seventh.
    Pixels background = bitmapPixels(win.backgroundBitmap);
    EXPECT_EQ(background.width, 30);
    EXPECT_EQ(background.height, 30);
}

TEST(Bitmaps, TheBackgroundIsLightGreySoBlackTextReadsOnIt) {
    mainWindow();
    Pixels background = bitmapPixels(win.backgroundBitmap);
    // With no pixels the loop would check nothing and the test would pass.
    ASSERT_FALSE(background.rgb.empty());
    for (COLORREF colour : background.rgb) {
        EXPECT_TRUE(isGrey(colour));
        EXPECT_GE(GetRValue(colour), 200);
    }
}

TEST(Bitmaps, EachHotImageIsItsColdOneWithTheOutlineGreen) {
    for (const Skin& skin : skins()) {
        SCOPED_TRACE(skin.name);
        Pixels cold = bitmapPixels(skin.cold), hot = bitmapPixels(skin.hot);
        // Has to stop the test on a mismatch, since the loop indexes both arrays by the cold one's
        // size.
        ASSERT_EQ(cold.rgb.size(), hot.rgb.size());
        int outline = 0;
        for (size_t place = 0; place < cold.rgb.size(); ++place) {
            // Works both ways: a black pixel that does not turn green fails, and so does a green
            // one where the cold image is not black.
            EXPECT_EQ(cold.rgb[place] == ColdOutline, hot.rgb[place] == HotOutline);
            outline += cold.rgb[place] == ColdOutline;
        }
        EXPECT_GT(outline, skin.width); // the straight edges alone come close to twice that
    }
}

TEST(Bitmaps, CornersOutsideTheOutlinesAreBackgroundGreys) {
    mainWindow();
    const std::vector<COLORREF> pattern = bitmapPixels(win.backgroundBitmap).rgb;
    // Whole COLORREF values are compared, which for greys is the order of brightness: 200 is
    // 0xC8C8C8, below 0xC9C9C9 for 201. The results point into `pattern`, so it must outlive them.
    auto [darkest, lightest] = std::minmax_element(pattern.begin(), pattern.end());
    for (const Skin& skin : skins()) {
        Pixels image = bitmapPixels(skin.cold);
        for (int y : {0, skin.height - 1})
            for (int x : {0, skin.width - 1}) {
                SCOPED_TRACE(testing::Message() << skin.name << " at " << x << ", " << y);
                COLORREF corner = image.at(x, y);
                EXPECT_TRUE(isGrey(corner));
                EXPECT_GE(GetRValue(corner), GetRValue(*darkest));
                EXPECT_LE(GetRValue(corner), GetRValue(*lightest));
            }
    }
}

TEST(Bitmaps, TheSwitchIsAGreyDiscWhoseBarNarrowsTowardTheUpperLeft) {
    mainWindow();
    Pixels image = bitmapPixels(panel.switchCold);
    int disc = 0, outline[2][2] = {}; // outline pixels per quadrant, [bottom half][right half]
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            disc += image.at(x, y) == RGB(192, 192, 192);
            // The comparisons give the indexes 0 or 1: a black pixel at x 20, y 5 counts in
            // outline[0][1], the upper right.
            outline[y >= 12][x >= 12] += image.at(x, y) == ColdOutline;
        }
    EXPECT_GT(disc, 150);
    // The ring adds the same to every quarter; the bar runs from the lower right, where it is
    // wide, to the upper left, where it is narrow, and misses the other two.
    EXPECT_GT(outline[1][1], outline[0][0]);
    EXPECT_GT(outline[0][0], outline[0][1]);
    EXPECT_GT(outline[0][0], outline[1][0]);
}

#pragma pack(push, 2)
// Mirrors an entry as stored, 14 bytes long. Without the 2-byte packing the compiler would pad it
// to 16, and each entry after the first would be read from the wrong place.
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitsPerPixel;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

struct IconImage {
    int size, bitsPerPixel;
    bool operator==(const IconImage&) const = default;
};

void PrintTo(const IconImage& image, std::ostream* out) {
    *out << image.size << "x" << image.size << "@" << image.bitsPerPixel;
}

// The images an icon group lists, in its order.
std::vector<IconImage> iconGroup(int id) {
    std::vector<IconImage> images;
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(14)); // a group
    // A missing group gives an empty list, which fails the comparison instead of reading through
    // null.
    if (!found) return images;
    const WORD* header = static_cast<const WORD*>(LockResource(LoadResource(nullptr, found)));
    // Skips the group's header of three words, 6 bytes; the third, header[2], is the number of
    // entries.
    const GroupEntry* entries = reinterpret_cast<const GroupEntry*>(header + 3);
    // A width is stored in one byte, so 0 stands for 256.
    for (WORD place = 0; place < header[2]; ++place)
        images.push_back(
            {entries[place].width ? entries[place].width : 256, entries[place].bitsPerPixel});
    return images;
}

// Returns 0 when the icon cannot be read, which matches no expected size. GetIconInfo hands over
// new bitmaps that must be deleted here; an icon without a colour bitmap is measured by its mask.
int iconSize(HICON icon) {
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info)) return 0;
    BITMAP shape = {};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof shape, &shape);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return shape.bmWidth;
}

TEST(Icons, TheProgramsGroupHoldsFourImagesAndTheAboutVariantTwo) {
    // Vectors compare in order, so rearranging a group's images fails too.
    EXPECT_EQ(iconGroup(500), (std::vector<IconImage>{{32, 4}, {48, 8}, {16, 4}, {32, 8}}));
    EXPECT_EQ(iconGroup(501), (std::vector<IconImage>{{32, 4}, {16, 4}}));
}

TEST(Icons, StartUpLoadsTheLargeAndTheSmallImage) {
    mainWindow();
    EXPECT_EQ(iconSize(win.largeIcon), 32);
    EXPECT_EQ(iconSize(win.smallIcon), 16);
    for (int size : {32, 16}) {
        HICON variant = static_cast<HICON>(
            LoadImageA(win.instance, MAKEINTRESOURCEA(501), IMAGE_ICON, size, size, 0));
        EXPECT_EQ(iconSize(variant), size);
        DestroyIcon(variant);
    }
}

TEST(Version, IsOnePointOneWithItsTexts) {
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::vector<char> block(GetFileVersionInfoSizeA(program, nullptr));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoA(program, 0, DWORD(block.size()), block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, DWORD(MAKELONG(1, 1)));
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD(MAKELONG(1, 0)));
    EXPECT_EQ(fixed->dwProductVersionMS, DWORD(MAKELONG(1, 1)));
    EXPECT_EQ(fixed->dwProductVersionLS, DWORD(MAKELONG(1, 0)));

    // Copies a string out of the version block; a missing entry becomes "(none)", so the failure
    // shows what was absent.
    auto text = [&](const char* name) {
        std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        char* value = nullptr;
        UINT size = 0;
        return VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &size)
                   ? std::string(value)
                   : std::string("(none)");
    };
    EXPECT_EQ(text("FileVersion"), "1.1");
    EXPECT_EQ(text("FileDescription"), "Pairmark - File Comparer and Duplicate Finder");
    EXPECT_EQ(text("OriginalFilename"), "Pairmark.exe");
}

TEST(Manifest, DescribesTheProgram) {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)); // manifest
    ASSERT_NE(found, nullptr);
    // The length comes from the resource's size, as its data need not end in a zero byte. The view
    // stays valid because the module remains loaded.
    std::string_view manifest(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                              SizeofResource(nullptr, found));
    EXPECT_NE(manifest.find("<description>File Comparer and Duplicate Finder</description>"),
              std::string_view::npos);
}

} // namespace
