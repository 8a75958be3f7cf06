// Resizing the main window by real pointer and window-manager requests, as a user's display sends
// them, after another program's window has come and gone and with one of the window's tips on
// screen. Under Wine an X error the program provokes ends the process at once, so the process
// living through every resize, its window taking each size asked, is the test. The requests come
// from xdotool, a Linux program that Wine starts like any other; the test runs only under Wine.
//
// The other program is Notepad, not Wine's Explorer: under Wine 8, some seconds after Explorer's
// window closes, the explorer process that holds Wine's desktop lets go of the display, and from
// then on the end of every drag of a frame, in Wine's own sizing loop, unmaps a window of that
// process that is gone. X answers BadWindow and Xlib ends the program, whatever its window does
// (one with only the default handling ends alike): a fault of Wine's that no program can mend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

#include "app/window_state_win.h"
#include "ui/tips_win.h"

namespace {

bool underWine() {
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// Starts `line`; whether it started, and its process handle, if the system gives one (Wine
// gives none for a Linux program).
bool start(const std::string& line, HANDLE* process) {
    std::vector<char> command(line.begin(), line.end());
    command.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
        return false;
    if (started.hThread) CloseHandle(started.hThread);
    *process = started.hProcess;
    return true;
}

// Runs xdotool with `arguments` on the display the window is on; whether it did all it was asked.
bool xdotool(const std::string& arguments) {
    return runOnLinux("/usr/bin/xdotool " + arguments);
}

struct Found {
    DWORD process;
    HWND window;
};

BOOL CALLBACK noteVisibleWindow(HWND window, LPARAM found) {
    auto& sought = *reinterpret_cast<Found*>(found);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != sought.process || !IsWindowVisible(window) || GetWindow(window, GW_OWNER))
        return TRUE;
    sought.window = window;
    return FALSE;
}

// Opens Notepad and closes it again as its user would, with the Close command.
void openAndCloseAnotherProgram() {
    HANDLE other = nullptr;
    ASSERT_TRUE(start("notepad.exe", &other) && other);
    Found found = {GetProcessId(other), nullptr};
    EXPECT_TRUE(pumpUntil([&] {
        EnumWindows(noteVisibleWindow, reinterpret_cast<LPARAM>(&found));
        return found.window != nullptr;
    }));
    if (found.window) PostMessageA(found.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(pumpUntil([&] { return WaitForSingleObject(other, 0) == WAIT_OBJECT_0; }));
    CloseHandle(other);
}

std::string at(LONG x, LONG y) {
    return std::to_string(x) + " " + std::to_string(y);
}

RECT windowPlace(HWND window) {
    RECT place;
    GetWindowRect(window, &place);
    return place;
}

TEST(Resizing, TheWindowLivesThroughRealResizesAfterAnotherProgramAndWithATip) {
    if (!underWine()) GTEST_SKIP() << "drives Wine's X11 display with xdotool";
    ASSERT_NE(GetFileAttributesA("Z:\\usr\\bin\\xdotool"), INVALID_FILE_ATTRIBUTES)
        << "xdotool is missing (scripts/setup installs it)";
    HWND window = mainWindow();
    restoreMainWindow();
    openAndCloseAnotherProgram();

    // The pointer rests on field B until its tip shows.
    RECT field = windowPlace(win.pathFieldB);
    ASSERT_TRUE(xdotool("mousemove " + at((field.left + field.right) / 2, field.top + 5)));
    ASSERT_TRUE(pumpUntil([] { return IsWindowVisible(tipWindow) != FALSE; }))
        << "the tip of field B never showed";

    // The window grows and shrinks by turns, two rounds by dragging the frame's lower right
    // corner, then two by asking the display for a size as a window manager would.
    auto xWindow = reinterpret_cast<uintptr_t>(GetPropA(window, "__wine_x11_whole_window"));
    ASSERT_NE(xWindow, 0u);
    const RECT first = windowPlace(window);
    for (int round = 1; round <= 40; ++round) {
        SCOPED_TRACE("resize " + std::to_string(round));
        const LONG grow = round % 2 ? 60 : 0;
        const RECT now = windowPlace(window);
        const LONG width = first.right - first.left + grow,
                   height = first.bottom - first.top + grow;
        if (round / 2 % 2 == 0) {
            std::string corner = at(now.right - 2, now.bottom - 2);
            ASSERT_TRUE(xdotool("mousemove " + corner + " mousedown 1 mousemove " +
                                at(first.left + width - 2, first.top + height - 2) + " mouseup 1"));
        } else {
            ASSERT_TRUE(xdotool("windowsize " + std::to_string(xWindow) + " " + at(width, height)));
        }
        EXPECT_TRUE(pumpUntil([&] {
            RECT place = windowPlace(window);
            return place.right - place.left == width && place.bottom - place.top == height;
        })) << "the window never took "
            << width << " x " << height;
        ASSERT_TRUE(IsWindow(window));
    }
    restoreMainWindow();
}

} // namespace
