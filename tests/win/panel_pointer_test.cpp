// Pointer tracking on the real main window: which element lights for a WM_MOUSEMOVE at a given
// pixel, what each change repaints, and how lit elements go dark again.
#include <gtest/gtest.h>

#include "panel_support.h"

#include "app/state.h"
#include "app/window_state_win.h"

namespace {

// A WM_SIZE for a client width the window cannot really take; the layout believes it.
void pretendClientWidth(int width) {
    SendMessageA(mainWindow(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, 300));
}

void restoreClientWidth() {
    RECT client;
    GetClientRect(mainWindow(), &client);
    SendMessageA(mainWindow(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

class PanelPointer : public testing::Test {
  protected:
    void SetUp() override { settlePanel(); }
    void TearDown() override {
        app.control.state = Idle;
        restoreClientWidth();
        darkenPanel();
    }
};

// The rectangle that the last messages asked to repaint, or an empty one.
RECT pendingRepaint() {
    RECT area = {};
    GetUpdateRect(mainWindow(), &area, FALSE);
    return area;
}

void forgetRepaints() {
    ValidateRect(mainWindow(), nullptr);
}

struct HoverCase {
    int x, y;
    const char* lit; // as litElements() names it
};

// At a client width of 500 each region is where its element is painted: the column over x
// 442..495 (cw - 58 .. cw - 5), Start over x 330..429 (cw - 170 .. cw - 71). Each region's first
// and last lit pixel, and the pixels just outside it.
const HoverCase hoverCases[] = {
    {442, 5, "About"},    {495, 22, "About"},    {441, 10, ""},      {496, 10, ""},  {442, 4, ""},
    {442, 23, ""},        {442, 27, "Help"},     {495, 44, "Help"},  {442, 26, ""},  {442, 45, ""},
    {442, 74, "ChooseA"}, {495, 91, "ChooseA"},  {442, 73, ""},      {442, 92, ""},  {442, 95, ""},
    {442, 96, "ChooseB"}, {495, 113, "ChooseB"}, {495, 95, ""},      {442, 114, ""}, {495, 114, ""},
    {25, 15, "Switch"},   {48, 38, "Switch"},    {24, 20, ""},       {49, 20, ""},   {30, 14, ""},
    {30, 39, ""},         {330, 15, "Start"},    {429, 38, "Start"}, {329, 20, ""},  {430, 20, ""},
    {340, 14, ""},        {340, 39, ""},
};

TEST_F(PanelPointer, EachRegionLightsFromItsFirstToItsLastPixelAndNoFurther) {
    for (const HoverCase& hover : hoverCases) {
        movePointer(hover.x, hover.y);
        EXPECT_EQ(litElements(), hover.lit) << "at " << hover.x << ", " << hover.y;
        darkenPanel();
    }
}

TEST_F(PanelPointer, ChooseBLightsOnlyInFileMode) {
    for (uint32_t mode : {DirectoryMode, QuickDirMode}) {
        useMode(mode);
        movePointer(443, 100);
        EXPECT_EQ(litElements(), "") << "mode " << mode;
        movePointer(443, 80);
        EXPECT_EQ(litElements(), "ChooseA") << "mode " << mode;
        darkenPanel();
    }
}

TEST_F(PanelPointer, LightingRepaintsOnlyTheElementUnlessItIsAlreadyLit) {
    const struct {
        int x, y;
        RECT repaint;
    } cases[] = {
        {460, 10, {442, 0, 496, 300}}, // the whole button column
        {30, 20, {25, 15, 50, 40}},    // the switch
        {350, 20, {330, 15, 430, 39}}, // Start
    };
    for (const auto& hover : cases) {
        forgetRepaints();
        movePointer(hover.x, hover.y);
        RECT area = pendingRepaint();
        EXPECT_TRUE(EqualRect(&area, &hover.repaint))
            << "at " << hover.x << ": " << area.left << "," << area.top << "-" << area.right << ","
            << area.bottom;
        forgetRepaints();
        movePointer(hover.x + 1, hover.y + 1); // still over the same element
        EXPECT_TRUE(IsRectEmpty(&(area = pendingRepaint())));
        darkenPanel();
    }
}

TEST_F(PanelPointer, MovesOverEmptySpaceDarkenOneGroupEach) {
    // Jumping from element to element with no move over empty space leaves each one lit.
    movePointer(460, 10);
    movePointer(460, 80);
    movePointer(30, 20);
    movePointer(350, 20);
    EXPECT_EQ(litElements(), "About+ChooseA+Switch+Start");
    const struct {
        const char* lit;
        RECT repaint;
    } steps[] = {
        {"Switch+Start", {442, 0, 496, 300}},
        {"Start", {25, 15, 50, 40}},
        {"", {330, 15, 430, 39}},
    };
    for (const auto& step : steps) {
        forgetRepaints();
        movePointer(200, 60);
        EXPECT_EQ(litElements(), step.lit);
        RECT area = pendingRepaint();
        EXPECT_TRUE(EqualRect(&area, &step.repaint)) << step.lit;
    }
    forgetRepaints();
    movePointer(200, 60);
    RECT area = pendingRepaint();
    EXPECT_TRUE(IsRectEmpty(&area)) << "nothing lit, nothing to repaint";
}

TEST_F(PanelPointer, DuringAJobOnlyStartLightsAndHelpStillCountsAsAnElement) {
    movePointer(460, 30); // Help, while Idle
    app.control.state = Running;
    movePointer(460, 35); // resting on Help keeps it lit
    EXPECT_EQ(litElements(), "Help");
    movePointer(460, 10); // About counts as empty space during a job
    EXPECT_EQ(litElements(), "");
    const HoverCase running[] = {
        {460, 30, ""},  {460, 10, ""}, {460, 80, ""},
        {460, 100, ""}, {30, 20, ""},  {350, 20, "Start"},
    };
    for (const HoverCase& hover : running) {
        movePointer(hover.x, hover.y);
        EXPECT_EQ(litElements(), hover.lit) << "at " << hover.x << ", " << hover.y;
        darkenPanel();
    }
    for (JobState state : {Stopping, Fault, OpenError}) {
        app.control.state = state;
        movePointer(350, 20);
        EXPECT_EQ(litElements(), "Start") << "state " << state;
        darkenPanel();
    }
}

TEST_F(PanelPointer, BelowAWidthOf219TheSwitchTakesThePixelsItSharesWithStart) {
    const struct {
        int width, x;
        const char* lit;
    } cases[] = {
        {219, 48, "Switch"}, {219, 49, "Start"},  {218, 48, "Switch"},
        {218, 49, "Start"},  {210, 41, "Switch"}, {210, 49, "Start"},
    };
    for (const auto& hover : cases) {
        tellClientSize(hover.width, 300);
        movePointer(hover.x, 20);
        EXPECT_EQ(litElements(), hover.lit) << "width " << hover.width << ", x " << hover.x;
        darkenPanel();
    }
    // During a job the switch is not there, and Start has its pixels.
    tellClientSize(210, 300);
    app.control.state = Running;
    movePointer(45, 20);
    EXPECT_EQ(litElements(), "Start");
}

TEST_F(PanelPointer, NarrowWindowsKeepTheRegionsWhoseBoundsStayAboveZero) {
    tellClientSize(180, 300); // column x 122..175; Start x 10..109
    ASSERT_EQ(win.clientWidth, 180u);
    const HoverCase cases[] = {
        {122, 10, "About"}, {175, 30, "Help"}, {121, 10, ""}, {10, 20, "Start"},
        {109, 20, "Start"}, {9, 20, ""},       {110, 20, ""}, {30, 20, "Switch"},
    };
    for (const HoverCase& hover : cases) {
        movePointer(hover.x, hover.y);
        EXPECT_EQ(litElements(), hover.lit) << "at " << hover.x << ", " << hover.y;
        darkenPanel();
    }
    // Below 170 no x is inside Start, below 58 none inside the column: the unsigned bounds wrap
    // round instead of admitting everything. The window cannot be made that narrow, so the resize
    // is only told.
    pretendClientWidth(100); // column x 42..95, tested before the switch; no Start at all
    const HoverCase tiny[] = {{0, 20, ""},        {24, 20, ""},      {25, 20, "Switch"},
                              {41, 20, "Switch"}, {42, 20, "About"}, {95, 20, "About"},
                              {96, 20, ""},       {99, 20, ""}};
    for (const HoverCase& hover : tiny) {
        movePointer(hover.x, hover.y);
        EXPECT_EQ(litElements(), hover.lit) << "at " << hover.x << ", " << hover.y;
        darkenPanel();
    }
    pretendClientWidth(50);
    for (int x : {0, 10, 49}) {
        movePointer(x, 10);
        EXPECT_EQ(litElements(), "") << "x " << x;
    }
    pretendClientWidth(3);
    movePointer(1, 10);
    EXPECT_EQ(litElements(), "");
}

} // namespace
