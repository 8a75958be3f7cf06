// The main window at 144 dpi, moved there with the WM_DPICHANGED a screen of that density sends:
// its layout, fonts, columns and least size scaled, the panel's skins drawn from the 144-dpi set
// pixel for pixel, and the pointer's regions where the skins are.
#include <gtest/gtest.h>

#include "panel_support.h"

#include "app/main_window_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "results/rows_win.h"
#include "panel/panel_win.h"

namespace {

// As the platform sends it: the new density and the window's rectangle scaled to it.
void moveToDpi(uint32_t dpi) {
    HWND window = mainWindow();
    RECT outer;
    GetWindowRect(window, &outer);
    const uint32_t from = win.dpi ? win.dpi : 96;
    RECT suggested = {outer.left, outer.top,
                      outer.left + MulDiv(outer.right - outer.left, int(dpi), int(from)),
                      outer.top + MulDiv(outer.bottom - outer.top, int(dpi), int(from))};
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    pumpMessages(50);
}

class HighDpi : public testing::Test {
  protected:
    void SetUp() override {
        settlePanel();
        moveToDpi(144);
    }
    void TearDown() override {
        moveToDpi(96);
        restoreMainWindow();
    }
};

TEST_F(HighDpi, TheLayoutTheFontsAndTheColumnsScale) {
    setClientSize(750, 450);
    EXPECT_EQ(childPlace(win.pathFieldA), (RECT{123, 110, 123 + 750 - 213, 140}));
    EXPECT_EQ(childPlace(win.pathFieldB).top, 143);
    EXPECT_EQ(childPlace(resultList).top, 180);
    LOGFONTA face = {};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(win.pathFieldA, WM_GETFONT, 0, 0)), sizeof face,
               &face);
    EXPECT_EQ(face.lfHeight, 23);                                      // 15 at 96 dpi
    EXPECT_EQ(SendMessageA(resultList, LVM_GETCOLUMNWIDTH, 0, 0), 98); // Position, 65
    MINMAXINFO limits = {};
    SendMessageA(mainWindow(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    RECT least = {0, 0, 450, 300};
    AdjustWindowRectEx(&least, DWORD(GetWindowLongPtrA(mainWindow(), GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrA(mainWindow(), GWL_EXSTYLE)));
    EXPECT_GE(limits.ptMinTrackSize.x, least.right - least.left);
    EXPECT_GE(limits.ptMinTrackSize.y, least.bottom - least.top);
}

// The skins are drawn from the set made for 144 dpi, at their own size: every pixel of the switch
// is the bitmap's, and so is every pixel of Start above and below its caption; nothing stretched.
TEST_F(HighDpi, ThePanelsArtIsTheLargerSetDrawnPixelForPixel) {
    setClientSize(750, 450);
    const Pixels start = bitmapPixels(panel.bigButtonCold), knob = bitmapPixels(panel.switchCold);
    ASSERT_EQ(start.width, 150);
    ASSERT_EQ(knob.width, 36);
    const Pixels shown = capturePanel();
    const struct {
        const Pixels* image;
        int left, top, captionTop, captionBottom; // rows left out for the caption
    } places[] = {{&start, 750 - 255, 23, 6, 30}, {&knob, 38, 23, 0, 0}};
    for (const auto& place : places) {
        int wrong = 0;
        for (int y = 0; y < place.image->height; ++y) {
            if (y >= place.captionTop && y < place.captionBottom) continue;
            for (int x = 0; x < place.image->width; ++x)
                wrong += shown.at(place.left + x, place.top + y) != place.image->at(x, y);
        }
        EXPECT_EQ(wrong, 0) << "at " << place.left;
    }
}

TEST_F(HighDpi, ThePointersRegionsAreWhereTheSkinsAre) {
    setClientSize(750, 450);
    const struct {
        int x, y;
        const char* lit;
    } cases[] = {
        {750 - 254, 30, "Start"},
        {750 - 106, 30, "Start"},
        {750 - 105, 30, ""},
        {40, 30, "Switch"},
        {750 - 60, 15, "About"},
        {750 - 60, 160, "ChooseB"},
        // The corners of Start's skin, (495, 23) to (644, 58), and of the first Choose button's,
        // (663, 111) to (743, 137), and the pixels just outside them.
        {750 - 255, 23, "Start"},
        {750 - 106, 58, "Start"},
        {750 - 256, 30, ""},
        {750 - 200, 22, ""},
        {750 - 200, 59, ""},
        {750 - 87, 111, "ChooseA"},
        {750 - 7, 137, "ChooseA"},
        {750 - 88, 120, ""},
        {750 - 60, 138, ""},
    };
    for (const auto& hover : cases) {
        movePointer(hover.x, hover.y);
        EXPECT_EQ(litElements(), hover.lit) << "at " << hover.x << ", " << hover.y;
        darkenPanel();
    }
}

// Dark pixels of the rectangle: the ink of a label drawn in black on the panel.
int inkOf(const Pixels& pixels, int left, int top, int right, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            COLORREF colour = pixels.at(x, y);
            ink += GetRValue(colour) < 80 && GetGValue(colour) < 80 && GetBValue(colour) < 80;
        }
    return ink;
}

// At 144 dpi too the mode in force is named in bold: its label takes clearly more ink than when
// another mode is in force.
TEST_F(HighDpi, TheSwitchNamesTheModeInForceInBold) {
    const RECT labels[] = {{4, 7, 36, 22}, {76, 7, 180, 30}, {76, 52, 180, 75}}; // at 144 dpi
    Pixels seen[3];
    for (uint32_t mode : {FileMode, DirectoryMode, QuickDirMode}) {
        useMode(mode);
        seen[mode] = capturePanel();
    }
    for (uint32_t mode = 0; mode < 3; ++mode) {
        const RECT& label = labels[mode];
        int bold = inkOf(seen[mode], label.left, label.top, label.right, label.bottom);
        int plain = inkOf(seen[(mode + 1) % 3], label.left, label.top, label.right, label.bottom);
        EXPECT_GT(plain, 20) << "label " << mode << " is drawn";
        EXPECT_GT(bold, plain * 6 / 5) << "label " << mode;
    }
}

} // namespace
