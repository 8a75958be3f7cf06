// Closing the main window: the default handling of the Close command destroys it, and the quit
// message it leaves ends the message loop with code 0. A program of its own, since the window
// does not come back.
#include <gtest/gtest.h>

#include "harness.h"

#include "app/window_state_win.h"
#include "ui/tips_win.h"

namespace {

TEST(Closing, DestroysTheWindowAndPostsQuitWithCodeZero) {
    HWND window = mainWindow();
    ASSERT_TRUE(IsWindow(window));
    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window));
    MSG message = {};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
    // The tool-tip control belongs to no window, so it lives on until the process ends.
    EXPECT_TRUE(IsWindow(tipWindow));
}

} // namespace
