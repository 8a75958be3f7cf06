// Panel painting: the labels, the skinned buttons, the mode switch and the progress strip, all
// drawn from the scene on every paint over the window's patterned background.
#include "panel/panel_win.h"

#include <iterator>

#include "base/progress.h"
#include "base/text.h"
#include "ui/dpi_win.h"

PanelState panel;

namespace {

// Every size and place here is in pixels at 96 dpi, scaled to the window's density where drawn.
// Below this client width the panel would not fit, so nothing of it is drawn.
constexpr int NarrowestPanel = 201;
// The progress strip ends this far short of the client's right edge, left of Start/Abort.
constexpr int StripMargin = 175;
// The percentage is drawn only once the filled part is wider than it.
constexpr int ShortestLabelledStrip = 26;

struct ButtonLook {
    HBITMAP cold;
    HBITMAP hot;
    int captionWidth; // the caption is centred in this width, 2 pixels in from the left
};

ButtonLook lookOf(ButtonKind kind) {
    switch (kind) {
    case SmallButton: return {panel.smallButtonCold, panel.smallButtonHot, 50};
    case BigButton: return {panel.bigButtonCold, panel.bigButtonHot, 96};
    default: return {panel.switchCold, panel.switchHot, 0};
    }
}

// The image is drawn at its own size, never stretched, centred in the element's place: the art
// comes in sets for 96 and 144 dpi, and the set nearest the window's density is loaded. The
// stored switch points at "File"; the other two positions are the same image sent through a
// parallelogram: mirrored left to right for "Directory", turned half round for "Quick Dir".
void transferImage(HDC paintContext, HDC memoryContext, HBITMAP image, ButtonKind kind,
                   const RECT& place) {
    BITMAP shape = {};
    GetObjectA(image, sizeof shape, &shape);
    const int width = shape.bmWidth, height = shape.bmHeight;
    const int left = place.left + (place.right - place.left - width) / 2;
    const int top = place.top + (place.bottom - place.top - height) / 2;
    const int right = left + width, bottom = top + height;
    if (kind == SwitchDirectory) {
        POINT corners[3] = {{right, top}, {left, top}, {right, bottom}};
        PlgBlt(paintContext, corners, memoryContext, 0, 0, width, height, nullptr, 0, 0);
    } else if (kind == SwitchQuickDir) {
        POINT corners[3] = {{right, bottom}, {left, bottom}, {right, top}};
        PlgBlt(paintContext, corners, memoryContext, 0, 0, width, height, nullptr, 0, 0);
    } else {
        BitBlt(paintContext, left, top, width, height, memoryContext, 0, 0, SRCCOPY);
    }
}

// A line of text in a box given in client pixels.
void drawLine(HDC dc, const char* text, int left, int top, int right, int bottom,
              UINT alignment = DT_LEFT | DT_TOP) {
    RECT box = {left, top, right, bottom};
    DrawTextA(dc, text, -1, &box, alignment | DT_SINGLELINE);
}

// A line of text in a box given at 96 dpi, from the panel's left edge.
void drawLabel(HDC dc, uint32_t dpi, const char* text, int left, int top, int right, int bottom) {
    drawLine(dc, text, scaledFor(dpi, left), scaledFor(dpi, top), scaledFor(dpi, right),
             scaledFor(dpi, bottom));
}

HFONT createPanelFont(uint32_t dpi, int weight = 500) {
    return CreateFontA(scaledFor(dpi, 15), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
}

void drawFieldLabels(HDC dc, const PanelScene& scene) {
    if (scene.mode == FileMode) {
        drawLabel(dc, scene.dpi, "Compare this", 3, 75, 80, 90);
        drawLabel(dc, scene.dpi, "With this", 3, 95, 80, 110);
    } else {
        drawLabel(dc, scene.dpi, "Search this", 3, 75, 80, 90);
    }
}

// The strip's right edge for the current progress. A worker that has compared everything writes
// 100; the panel never shows more than 99, and cuts the stored value down to that.
uint32_t stripEdge(JobControl& job, uint32_t stripWidth, uint32_t* percent) {
    uint32_t seen = job.progressPercent;
    if (seen > 99) {
        // Only a value still above 99 is replaced, so a newer one the worker wrote stays.
        job.progressPercent.compare_exchange_strong(seen, 99);
        *percent = 99;
        return stripWidth;
    }
    *percent = seen;
    return stripWidth * seen / 100;
}

// The figures, and in the folder modes the file in hand after them, under the strip.
void drawFiguresLine(HDC dc, const PanelScene& scene, uint32_t stripWidth) {
    char line[ProgressFiguresSize + TextSize + 4];
    progressFigures(scene, line);
    if (scene.mode != FileMode) {
        // The worker may be replacing the name while it is drawn; a bounded copy keeps the read
        // inside the buffer whatever it holds at that moment.
        char name[TextSize];
        uint32_t length = 0;
        const char* current = scene.job->currentName;
        while (length < TextSize - 1 && current[length] != '\0') ++length;
        copyLeft(current, name, length);
        if (line[0] && name[0]) appendText(line, "   ");
        appendText(line, name);
    }
    RECT box = {scaledFor(scene.dpi, 3), scaledFor(scene.dpi, 30), LONG(stripWidth),
                scaledFor(scene.dpi, 50)};
    DrawTextA(dc, line, -1, &box, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// The job face: the strip with its percentage, and in the folder modes the file being examined.
void drawProgress(HDC dc, const PanelScene& scene) {
    const auto scaled = [&](int pixels) { return scaledFor(scene.dpi, pixels); };
    const uint32_t stripWidth = scene.width - uint32_t(scaled(StripMargin));
    uint32_t percent = 0;
    const uint32_t edge = stripEdge(*scene.job, stripWidth, &percent);
    if (edge > uint32_t(scaled(3))) {
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        RECT strip = {scaled(3), scaled(5), LONG(edge), scaled(20)};
        FillRect(dc, &strip, black);
        DeleteObject(black);
    }
    if (edge >= uint32_t(scaled(ShortestLabelledStrip))) {
        char label[16];
        formatDecimal(percent, label);
        appendText(label, "%");
        SetTextColor(dc, RGB(255, 255, 255));
        drawLine(dc, label, scaled(3), scaled(5), int(edge), scaled(20), DT_CENTER | DT_TOP);
        SetTextColor(dc, RGB(0, 0, 0));
    }
    drawFiguresLine(dc, scene, stripWidth);
}

// The mode in force is named in bold, so that it shows at a glance which way the switch points.
// Each label is drawn in its place of the layout, where a click on it switches to its mode.
void drawModeLabels(HDC dc, const PanelScene& scene) {
    static const char* const names[] = {"File", "Directory", "Quick Dir"};
    HFONT bold = createPanelFont(scene.dpi, FW_BOLD);
    for (PanelElement label : {FileLabel, DirectoryLabel, QuickDirLabel}) {
        const uint32_t mode = modeOfLabel(label);
        HGDIOBJ kept = mode == scene.mode ? SelectObject(dc, bold) : nullptr;
        const RECT area = rectOf(areaOf(label, scene.width, scene.dpi));
        drawLine(dc, names[mode], area.left, area.top, area.right, area.bottom);
        // Above 96 dpi Wine draws Tahoma's bold with the bold face's widths but strokes no
        // heavier than the regular face's: drawn again a pixel to the right, it reads as bold.
        if (kept && scene.dpi > 96)
            drawLine(dc, names[mode], area.left + 1, area.top, area.right + 1, area.bottom);
        if (kept) SelectObject(dc, kept);
    }
    DeleteObject(bold);
}

// The switch is on the Idle face only, the second Choose in File mode only.
bool drawn(PanelElement element, const PanelScene& scene) {
    if (isModeLabel(element)) return false; // words, drawn with the labels
    if (element == ModeSwitch) return scene.idle;
    return element != ChooseButtonB || scene.mode == FileMode;
}

ButtonKind kindOf(PanelElement element, uint32_t mode) {
    if (element == ModeSwitch) return ButtonKind(SwitchFile + mode);
    return element == StartButton ? BigButton : SmallButton;
}

const char* captionOf(PanelElement element, bool idle) {
    switch (element) {
    case AboutButton: return "About";
    case HelpButton: return "Help";
    case ChooseButtonA:
    case ChooseButtonB: return "Choose";
    case StartButton: return idle ? "Start" : "Abort";
    default: return nullptr;
    }
}

// Backwards through the layout, so that where places overlap in a narrow window the element the
// hit test tries first is drawn on top: the switch over Start/Abort.
void drawElements(HDC dc, HDC scratch, const PanelScene& scene) {
    for (auto place = std::rbegin(PanelLayout); place != std::rend(PanelLayout); ++place) {
        const PanelElement element = place->element;
        if (!drawn(element, scene)) continue;
        const RECT area = rectOf(areaOf(element, scene.width, scene.dpi));
        drawPanelButton(dc, scratch, scene.dpi, kindOf(element, scene.mode), area,
                        *hotFlagOf(element), captionOf(element, scene.idle));
    }
}

} // namespace

// The skins from the set drawn for the density nearest below the window's: 144 dpi and more take
// the set drawn at 1.5 times, the rest the 96-dpi set.
void loadPanelArt(HINSTANCE instance, uint32_t dpi) {
    const bool large = dpi >= 144;
    const struct {
        HBITMAP* into;
        const char *name, *largeName;
    } art[] = {
        {&panel.smallButtonCold, "BtCBMP", "BtCBMP144"},
        {&panel.smallButtonHot, "BtHBMP", "BtHBMP144"},
        {&panel.bigButtonCold, "BBCBMP", "BBCBMP144"},
        {&panel.bigButtonHot, "BBHBMP", "BBHBMP144"},
        {&panel.switchCold, "SwCBMP", "SwCBMP144"},
        {&panel.switchHot, "SwHBMP", "SwHBMP144"},
    };
    for (const auto& image : art) {
        if (*image.into) DeleteObject(*image.into);
        *image.into = LoadBitmapA(instance, large ? image.largeName : image.name);
    }
}

void progressFigures(const PanelScene& scene, char* text) {
    const JobControl& job = *scene.job;
    const ProgressCounts counts = {job.bytesDone, job.bytesTotal, job.filesDone, job.filesTotal};
    formatProgressFigures(counts, GetTickCount64() - scene.jobStartedAt, text);
}

void paintPanel(HWND window, const PanelScene& scene) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // Clicks are judged by the face on the screen; a capture through WM_PRINTCLIENT shows none.
    panel.jobFaceShown = paintPanelContent(dc, scene);
    EndPaint(window, &paint);
}

bool paintPanelContent(HDC dc, const PanelScene& scene) {
    if (int(scene.width) < scaledFor(scene.dpi, NarrowestPanel)) return !scene.idle;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    HFONT font = createPanelFont(scene.dpi);
    HGDIOBJ keptFont = SelectObject(dc, font);

    drawFieldLabels(dc, scene);
    if (!scene.idle)
        drawProgress(dc, scene);
    else
        drawModeLabels(dc, scene);
    HDC scratch = CreateCompatibleDC(dc);
    drawElements(dc, scratch, scene);
    DeleteDC(scratch);

    SelectObject(dc, keptFont);
    DeleteObject(font);
    return !scene.idle;
}

void drawPanelButton(HDC paintContext, HDC memoryContext, uint32_t dpi, ButtonKind kind,
                     const RECT& place, uint32_t hot, const char* caption) {
    const ButtonLook look = lookOf(kind);
    HBITMAP image = hot ? look.hot : look.cold;
    // A bitmap that could not be loaded draws nothing; selecting a null one would leave the
    // context's stock 1 x 1 bitmap in place and transfer that.
    if (image) {
        HGDIOBJ kept = SelectObject(memoryContext, image);
        transferImage(paintContext, memoryContext, image, kind, place);
        SelectObject(memoryContext, kept);
    }
    if (caption)
        drawLine(paintContext, caption, place.left + scaledFor(dpi, 2), place.top,
                 place.left + scaledFor(dpi, 2) + scaledFor(dpi, look.captionWidth), place.bottom,
                 DT_CENTER | DT_VCENTER);
}

namespace {

void invalidateTop(HWND window, const PanelScene& scene, int height) {
    RECT area = {0, 0, LONG(scene.width), scaledFor(scene.dpi, height)};
    InvalidateRect(window, &area, TRUE);
}

} // namespace

void repaintPanel(HWND window, const PanelScene& scene) {
    invalidateTop(window, scene, PanelHeight);
}

void repaintProgress(HWND window, const PanelScene& scene) {
    invalidateTop(window, scene, 60); // the strip, the name, Abort and the top of the column
}

void showPanelFace(HWND window, const PanelScene& scene) {
    if (uint32_t(!scene.idle) == panel.jobFaceShown) return;
    RECT area = {0, 0, LONG(scene.width), scaledFor(scene.dpi, PanelHeight)};
    RedrawWindow(window, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
