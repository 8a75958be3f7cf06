// Panel painting: the labels, the skinned buttons, the mode switch and the progress strip, all
// drawn from the state record on every paint over the window's patterned background.
#include "panel/panel_win.h"

#include "app/state.h"
#include "app/window_state_win.h"
#include "compare/text.h"

namespace {

// Below this client width the panel would not fit, so nothing of it is drawn.
constexpr uint32_t NarrowestPanel = 201;
// The progress strip ends this far short of the client's right edge, left of Start/Abort.
constexpr uint32_t StripMargin = 175;
// The percentage is drawn only once the filled part is wider than it.
constexpr uint32_t ShortestLabelledStrip = 26;

struct ButtonLook {
    HBITMAP cold;
    HBITMAP hot;
    int width, height;
    int captionWidth; // the caption is centred in this width, 2 pixels in from the left
};

ButtonLook lookOf(ButtonKind kind) {
    switch (kind) {
    case SmallButton: return {win.smallButtonCold, win.smallButtonHot, 54, 18, 50};
    case BigButton: return {win.bigButtonCold, win.bigButtonHot, 100, 24, 96};
    default: return {win.switchCold, win.switchHot, 24, 24, 0};
    }
}

// The stored switch points at "File"; the other two positions are the same image sent through a
// parallelogram: mirrored left to right for "Directory", turned half round for "Quick Dir".
void transferImage(HDC paintContext, HDC memoryContext, ButtonKind kind, int top, int left,
                   const ButtonLook& look) {
    const int right = left + look.width, bottom = top + look.height;
    if (kind == SwitchDirectory) {
        POINT corners[3] = {{right, top}, {left, top}, {right, bottom}};
        PlgBlt(paintContext, corners, memoryContext, 0, 0, look.width, look.height, nullptr, 0, 0);
    } else if (kind == SwitchQuickDir) {
        POINT corners[3] = {{right, bottom}, {left, bottom}, {right, top}};
        PlgBlt(paintContext, corners, memoryContext, 0, 0, look.width, look.height, nullptr, 0, 0);
    } else {
        BitBlt(paintContext, left, top, look.width, look.height, memoryContext, 0, 0, SRCCOPY);
    }
}

void drawLine(HDC dc, const char* text, int left, int top, int right, int bottom,
              UINT alignment = DT_LEFT | DT_TOP) {
    RECT box = {left, top, right, bottom};
    DrawTextA(dc, text, -1, &box, alignment | DT_SINGLELINE);
}

HFONT createPanelFont() {
    return CreateFontA(15, 0, 0, 0, 500, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
}

void drawFieldLabels(HDC dc) {
    if (app.compareMode == FileMode) {
        drawLine(dc, "Compare this", 3, 75, 80, 90);
        drawLine(dc, "With this", 3, 95, 80, 110);
    } else {
        drawLine(dc, "Search this", 3, 75, 80, 90);
    }
}

// The strip's right edge for the current progress. A worker that has compared everything writes
// 100; the panel never shows more than 99, and cuts the stored value down to that.
uint32_t stripEdge(uint32_t stripWidth, uint32_t* percent) {
    uint32_t seen = app.progressPercent;
    if (seen > 99) {
        // Only a value still above 99 is replaced, so a newer one the worker wrote stays.
        app.progressPercent.compare_exchange_strong(seen, 99);
        *percent = 99;
        return stripWidth;
    }
    *percent = seen;
    return stripWidth * seen / 100;
}

// The run face: the strip with its percentage, and in the folder modes the file being examined.
void drawProgress(HDC dc) {
    const uint32_t stripWidth = win.clientWidth - StripMargin;
    uint32_t percent = 0;
    const uint32_t edge = stripEdge(stripWidth, &percent);
    if (edge > 3) {
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        RECT strip = {3, 5, LONG(edge), 20};
        FillRect(dc, &strip, black);
        DeleteObject(black);
    }
    if (edge >= ShortestLabelledStrip) {
        char label[16];
        formatDecimal(percent, label);
        appendText(label, "%");
        SetTextColor(dc, RGB(255, 255, 255));
        drawLine(dc, label, 3, 5, int(edge), 20, DT_CENTER | DT_TOP);
        SetTextColor(dc, RGB(0, 0, 0));
    }
    if (app.compareMode != FileMode) {
        // The worker may be replacing the name while it is drawn; a bounded copy keeps the read
        // inside the buffer whatever it holds at that moment.
        char name[TextSize];
        uint32_t length = 0;
        while (length < TextSize - 1 && app.currentName[length] != '\0') ++length;
        copyLeft(app.currentName, name, length);
        drawLine(dc, name, 3, 30, int(stripWidth), 50);
    }
}

void drawModeLabels(HDC dc) {
    drawLine(dc, "File", 3, 5, 40, 20);
    drawLine(dc, "Directory", 50, 5, 120, 20);
    drawLine(dc, "Quick Dir", 50, 35, 120, 50);
}

void drawElements(HDC dc, HDC scratch, bool idle) {
    const int column = int(win.clientWidth) - 58;
    drawPanelButton(dc, scratch, BigButton, 15, int(win.clientWidth) - 170, win.hotStart,
                    idle ? "Start" : "Abort");
    // Drawn after Start/Abort: in a narrow window the button reaches into the switch's place.
    if (idle)
        drawPanelButton(dc, scratch, ButtonKind(SwitchFile + app.compareMode), 15, 25,
                        win.hotModeSwitch, nullptr);
    drawPanelButton(dc, scratch, SmallButton, 5, column, win.hotAbout, "About");
    drawPanelButton(dc, scratch, SmallButton, 27, column, win.hotHelp, "Help");
    drawPanelButton(dc, scratch, SmallButton, 74, column, win.hotChooseA, "Choose");
    if (app.compareMode == FileMode)
        drawPanelButton(dc, scratch, SmallButton, 96, column, win.hotChooseB, "Choose");
}

} // namespace

void paintPanel(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // Clicks are judged by the face on the screen; a capture through WM_PRINTCLIENT shows none.
    win.runFaceShown = paintPanelContent(dc);
    EndPaint(window, &paint);
}

bool paintPanelContent(HDC dc) {
    const bool idle = app.runState == Idle; // one reading of the state for the whole face
    if (win.clientWidth < NarrowestPanel) return !idle;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    HFONT font = createPanelFont();
    HGDIOBJ keptFont = SelectObject(dc, font);

    drawFieldLabels(dc);
    if (!idle)
        drawProgress(dc);
    else
        drawModeLabels(dc);
    HDC scratch = CreateCompatibleDC(dc);
    drawElements(dc, scratch, idle);
    DeleteDC(scratch);

    SelectObject(dc, keptFont);
    DeleteObject(font);
    return !idle;
}

void drawPanelButton(HDC paintContext, HDC memoryContext, ButtonKind kind, int top, int left,
                     uint32_t hot, const char* caption) {
    const ButtonLook look = lookOf(kind);
    HBITMAP image = hot ? look.hot : look.cold;
    // A bitmap that could not be loaded draws nothing; selecting a null one would leave the
    // context's stock 1 x 1 bitmap in place and transfer that.
    if (image) {
        HGDIOBJ kept = SelectObject(memoryContext, image);
        transferImage(paintContext, memoryContext, kind, top, left, look);
        SelectObject(memoryContext, kept);
    }
    if (caption)
        drawLine(paintContext, caption, left + 2, top, left + 2 + look.captionWidth,
                 top + look.height, DT_CENTER | DT_VCENTER);
}
