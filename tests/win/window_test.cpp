// The main window as start-up creates it: size, layout, fields, tips, the system menu.
#include <gtest/gtest.h>

#include "harness.h"

#include "app/frame_win.h"
#include "app/state.h"
#include "app/window_state_win.h"

namespace {

TEST(MainWindow, OpensAt100By100With520By400AndTheFileColumns) {
    HWND window = mainWindow();
    // An assertion rather than an expectation: everything below needs a real window handle, so the
    // test stops here without one.
    ASSERT_NE(window, nullptr);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    EXPECT_STREQ(className, "PairmarkBox");
    EXPECT_EQ(windowText(window), "Pairmark 1.1");
    RECT outer;
    // Screen coordinates of the whole window, frame and title bar included, so 520 by 400 is the
    // outer size and the client area is smaller.
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 100);
    EXPECT_EQ(outer.right - outer.left, 520);
    EXPECT_EQ(outer.bottom - outer.top, 400);
    EXPECT_EQ(columnTitles(), (std::vector<std::string>{"Position", "Length", "Details"}));
    EXPECT_EQ(app.runState, Idle);
    EXPECT_EQ(app.compareMode, FileMode);
    EXPECT_EQ(win.onTop, 0u);
    EXPECT_EQ(win.nextDropToB, 0u);
}

} // namespace
