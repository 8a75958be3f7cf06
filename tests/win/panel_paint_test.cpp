// Panel painting on the real main window, read back from the pixels of its client area: where each
// element stands, its cold and hot image, the switch's three positions, the progress strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "panel_support.h"

#include "app/moved_option_win.h"
#include "app/state.h"
#include "app/window_state_win.h"
#include "panel/panel_win.h"

namespace {

constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF HotOutline = RGB(0, 255, 128);

void unlightAll() {
    panel.hotAbout = panel.hotHelp = panel.hotChooseA = panel.hotChooseB = panel.hotModeSwitch =
        panel.hotStart = 0;
}

class PanelPaint : public testing::Test {
  protected:
    void SetUp() override {
        mainWindow();
        setClientSize(500, 300);
        useMode(FileMode);
        unlightAll();
    }
    void TearDown() override {
        app.control.state = Idle;
        app.control.progressPercent = 0;
        app.control.currentName[0] = '\0';
        useMode(FileMode);
        unlightAll();
    }
    // The job face as it shows while a worker is at `percent`; no worker is needed to paint it.
    Pixels jobFace(uint32_t percent, JobState state = Running) {
        app.control.state = state;
        app.control.progressPercent = percent;
        return capturePanel();
    }
};

struct Element {
    const char* name;
    uint32_t* hot; // its hover flag
    int left, top, width, height;
    HBITMAP* coldImage;
    HBITMAP* hotImage;
    int captionWidth; // 0: no caption
};

// At a client width of 500.
const Element elements[] = {
    {"Start", &panel.hotStart, 330, 15, 100, 24, &panel.bigButtonCold, &panel.bigButtonHot, 96},
    {"Switch", &panel.hotModeSwitch, 25, 15, 24, 24, &panel.switchCold, &panel.switchHot, 0},
    {"About", &panel.hotAbout, 442, 5, 54, 18, &panel.smallButtonCold, &panel.smallButtonHot, 50},
    {"Help", &panel.hotHelp, 442, 27, 54, 18, &panel.smallButtonCold, &panel.smallButtonHot, 50},
    {"ChooseA", &panel.hotChooseA, 442, 74, 54, 18, &panel.smallButtonCold, &panel.smallButtonHot,
     50},
    {"ChooseB", &panel.hotChooseB, 442, 96, 54, 18, &panel.smallButtonCold, &panel.smallButtonHot,
     50},
};

// Pixels of the element's image that no caption covers: all of them for the switch, the two columns
// at either end of a button, where its outline closes the pill.
int differencesFromImage(const Pixels& shown, const Element& element, HBITMAP image) {
    const Pixels expected = bitmapPixels(image);
    EXPECT_EQ(expected.width, element.width) << element.name;
    int count = 0;
    for (int y = 0; y < element.height; ++y)
        for (int x = 0; x < element.width; ++x) {
            bool captioned = element.captionWidth && x >= 2 && x < 2 + element.captionWidth;
            if (!captioned)
                count += shown.at(element.left + x, element.top + y) != expected.at(x, y);
        }
    return count;
}

TEST_F(PanelPaint, EachElementShowsItsColdImageAndLitItsHotOne) {
    for (const Element& element : elements) {
        const int right = element.left + element.width, bottom = element.top + element.height;
        Pixels cold = capturePanel();
        EXPECT_EQ(differencesFromImage(cold, element, *element.coldImage), 0) << element.name;
        EXPECT_EQ(pixelsOfColour(cold, HotOutline, element.left, element.top, right, bottom), 0)
            << element.name;
        EXPECT_GT(pixelsOfColour(cold, Black, element.left, element.top, right, bottom), 0)
            << element.name;

        // Painting follows the flags alone; which pixels light them is the pointer's business.
        *element.hot = 1;
        Pixels hot = capturePanel();
        *element.hot = 0;
        EXPECT_EQ(differencesFromImage(hot, element, *element.hotImage), 0) << element.name;
        EXPECT_GT(pixelsOfColour(hot, HotOutline, element.left, element.top, right, bottom), 0)
            << element.name;
    }
}

TEST_F(PanelPaint, TheCapturedPanelIsWhatTheScreenShows) {
    panel.hotStart = 1; // a hot element too
    Pixels printed = capturePanel();
    Pixels shown = screenPixels();
    panel.hotStart = 0;
    ASSERT_EQ(printed.width, shown.width);
    // Above the path fields nothing but the panel is drawn, and "Allow moved bytes", a control of
    // its own; beside them the panel's labels and buttons.
    const RECT box = childPlace(GetDlgItem(win.mainWindow, MovedBytesId));
    EXPECT_EQ(
        differingPixels(printed, shown, 0, 0, 500, 72),
        differingPixels(printed, shown, box.left, box.top, box.right, std::min(72L, box.bottom)));
    EXPECT_EQ(differingPixels(printed, shown, 0, 72, 81, 120), 0);
    EXPECT_EQ(differingPixels(printed, shown, 441, 72, 500, 120), 0);
}

TEST_F(PanelPaint, TheSwitchPointsAtTheLabelOfTheMode) {
    const Pixels image = bitmapPixels(panel.switchCold);
    // Where each mode puts the stored image's pixel (x, y), counted from the switch's place at (25,
    // 15). The parallelogram's corners are pixel positions, and a corner sent to the right or
    // bottom edge (x 49, y 39) is itself drawn: the mirrored image covers x 26..49, the turned one
    // also y 16..39, all inside the switch's repaint rectangle (25, 15)-(50, 40).
    const struct {
        uint32_t mode;
        int (*column)(int x);
        int (*row)(int y);
    } positions[] = {
        {FileMode, [](int x) { return x; }, [](int y) { return y; }},
        {DirectoryMode, [](int x) { return 24 - x; }, [](int y) { return y; }},
        {QuickDirMode, [](int x) { return 24 - x; }, [](int y) { return 24 - y; }},
    };
    for (const auto& position : positions) {
        useMode(position.mode);
        Pixels shown = capturePanel();
        int wrong = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                wrong += shown.at(25 + position.column(x), 15 + position.row(y)) != image.at(x, y);
        EXPECT_EQ(wrong, 0) << "mode " << position.mode;
    }
}

TEST_F(PanelPaint, NothingIsDrawnUpToAWidthOf200AndEverythingFrom201) {
    tellClientSize(200, 300); // narrower than the window can be made
    ASSERT_EQ(win.clientWidth, 200u);
    panel.hotStart = 1; // a hot image would show if anything were drawn
    Pixels narrow = capturePanel();
    panel.hotStart = 0;
    EXPECT_EQ(differingPixels(narrow, backgroundPixels(200, 300), 0, 0, 200, 300), 0);

    tellClientSize(201, 300);
    ASSERT_EQ(win.clientWidth, 201u);
    Pixels drawn = capturePanel();
    Pixels background = backgroundPixels(201, 300);
    const RECT places[] = {
        {3, 75, 80, 90},    {3, 95, 80, 110},    {3, 5, 40, 20},    {50, 5, 120, 20},
        {50, 35, 120, 50},  {31, 15, 131, 39},   {143, 5, 197, 23}, {143, 27, 197, 45},
        {143, 74, 197, 92}, {143, 96, 197, 114}, {25, 15, 49, 39},
    };
    for (const RECT& place : places)
        EXPECT_GT(
            differingPixels(drawn, background, place.left, place.top, place.right, place.bottom), 0)
            << place.left << "," << place.top;
}

TEST_F(PanelPaint, FieldLabelsAndTheSecondChooseButtonFollowTheMode) {
    Pixels background = backgroundPixels(500, 300);
    Pixels fileFace = capturePanel();
    EXPECT_GT(differingPixels(fileFace, background, 3, 95, 80, 110), 0) << "With this";
    EXPECT_GT(differingPixels(fileFace, background, 442, 96, 496, 114), 0) << "second Choose";
    panel.hotChooseB = 1; // lit, but not drawn outside File mode
    for (uint32_t mode : {DirectoryMode, QuickDirMode}) {
        useMode(mode);
        Pixels folderFace = capturePanel();
        EXPECT_EQ(differingPixels(folderFace, background, 3, 92, 80, 120), 0) << mode;
        EXPECT_EQ(differingPixels(folderFace, background, 442, 93, 496, 120), 0) << mode;
        EXPECT_GT(differingPixels(folderFace, background, 3, 75, 80, 90), 0) << mode;
        // "Search this" stands where "Compare this" stood.
        EXPECT_GT(differingPixels(folderFace, fileFace, 3, 75, 80, 90), 0) << mode;
    }
}

// The strip's right edge, read along its top row: the first x from 3 on that is not black.
int stripEdgeOf(const Pixels& shown) {
    int x = 3;
    while (x < shown.width && shown.at(x, 5) == Black) ++x;
    return x;
}

TEST_F(PanelPaint, TheStripEndsAtTheShareOfItsWidthAndIsLabelledOnceItPasses25) {
    // W = 500 - 175 = 325; R = W * percent / 100, truncated.
    const struct {
        uint32_t percent;
        int edge;
        bool labelled;
    } cases[] = {{1, 3, false}, {7, 22, false}, {8, 26, true}, {50, 162, true}, {99, 321, true}};
    Pixels background = backgroundPixels(500, 300);
    for (const auto& strip : cases) {
        Pixels shown = jobFace(strip.percent);
        EXPECT_EQ(stripEdgeOf(shown), strip.edge) << strip.percent << "%";
        EXPECT_EQ(shown.at(strip.edge, 5), background.at(strip.edge, 5)) << strip.percent << "%";
        EXPECT_EQ(pixelsOfColour(shown, White, 3, 5, 330, 20) > 0, strip.labelled)
            << strip.percent << "%";
    }
    Pixels none = jobFace(0);
    EXPECT_EQ(differingPixels(none, background, 0, 5, 330, 20), 0) << "0%: no strip, no text";
}

TEST_F(PanelPaint, ThePercentageIsCentredOverTheFilledPart) {
    Pixels shown = jobFace(50); // R = 162
    int first = shown.width, last = -1;
    for (int y = 5; y < 20; ++y)
        for (int x = 3; x < 330; ++x)
            if (shown.at(x, y) == White) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    ASSERT_GE(last, first);
    EXPECT_NEAR((first + last + 1) / 2.0, (3 + 162) / 2.0, 1.5);
}

TEST_F(PanelPaint, AFinishedComparisonShowsAFullStripLabelled99AndStores99) {
    Pixels full = jobFace(100);
    EXPECT_EQ(app.control.progressPercent, 99u);
    EXPECT_EQ(stripEdgeOf(full), 325);
    // The label is the 99% label, only centred over the full width: 2 pixels further right than
    // over the 321 pixels of a real 99%.
    Pixels real99 = jobFace(99);
    int mismatches = 0, whites = 0;
    for (int y = 5; y < 20; ++y)
        for (int x = 3; x < 320; ++x) {
            bool white = real99.at(x, y) == White;
            whites += white;
            mismatches += white != (full.at(x + 2, y) == White);
        }
    EXPECT_GT(whites, 0);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(PanelPaint, EveryJobStateShowsTheJobFaceWithAbort) {
    Pixels background = backgroundPixels(500, 300);
    Pixels idle = capturePanel();
    panel.hotModeSwitch = 1; // lit, but the switch is not there during a job
    Pixels running = jobFace(0);
    // The mode labels and the switch are gone; Start says something else.
    EXPECT_EQ(differingPixels(running, background, 0, 21, 130, 70), 0);
    EXPECT_GT(differingPixels(running, idle, 332, 15, 428, 39), 0);
    for (JobState state : {Stopping, Fault, OpenError})
        EXPECT_EQ(differingPixels(jobFace(0, state), running, 0, 0, 500, 300), 0) << state;
}

TEST_F(PanelPaint, TheFolderModesNameTheCurrentFileClippedLeftOfStart) {
    std::string name(300, 'W');
    std::memcpy(app.control.currentName, name.c_str(), name.size() + 1);
    Pixels background = backgroundPixels(500, 300);
    Pixels comparing = jobFace(30);
    EXPECT_EQ(differingPixels(comparing, background, 0, 21, 330, 70), 0) << "no name in FileMode";
    useMode(DirectoryMode);
    Pixels searching = jobFace(30);
    EXPECT_GT(differingPixels(searching, background, 3, 30, 325, 50), 0);
    EXPECT_GT(differingPixels(searching, background, 300, 30, 325, 50), 0) << "runs to the edge";
    EXPECT_EQ(differingPixels(searching, background, 325, 21, 330, 70), 0) << "clipped at W";
}

// The folder options' check box and label lie on the panel's pattern: what they draw around
// their text is the pattern as the panel lays it there, not a flat box of their own.
TEST_F(PanelPaint, TheFolderOptionsShowThePanelsPatternAroundTheirText) {
    useMode(DirectoryMode);
    RECT client;
    GetClientRect(mainWindow(), &client);
    const Pixels pattern = backgroundPixels(client.right, client.bottom);
    for (HWND control : {win.subfoldersBox, win.thresholdLabel}) {
        RECT place = childPlace(control);
        const int width = place.right - place.left, height = place.bottom - place.top;
        Pixels drawn = drawnPixels(width, height, [&](HDC dc) {
            SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc),
                         PRF_CLIENT | PRF_ERASEBKGND);
        });
        int same = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                same += drawn.at(x, y) == pattern.at(place.left + x, place.top + y);
        EXPECT_GT(same, width * height / 2) << windowText(control);
    }
    useMode(FileMode);
}

} // namespace
