// The Filters dialog; see filters_win.h. The settings live here, as the dialog's OK left them,
// so that every search until they change uses them.
#include "app/filters_win.h"

#include "app/state.h"
#include "base/name_mask.h"
#include "base/text.h"
#include "ui/message_box_win.h"

namespace {

struct Filters {
    char include[TextSize];
    char exclude[TextSize];
    char leastText[64]; // as typed: "" for no bound
    char mostText[64];
    uint64_t leastSize, mostSize;
};

Filters filters;

// A typed size, "" standing for `none`; false when it is neither.
bool readBound(const char* text, uint64_t none, uint64_t* size) {
    if (!text[0]) {
        *size = none;
        return true;
    }
    return readSize(text, size);
}

// Takes the dialog's fields when both sizes read and the least is not above the most.
bool takeDialog(HWND dialog) {
    static Filters taken; // off the stack: two texts
    GetDlgItemTextA(dialog, IncludeMasksId, taken.include, TextSize);
    GetDlgItemTextA(dialog, ExcludeMasksId, taken.exclude, TextSize);
    GetDlgItemTextA(dialog, LeastSizeId, taken.leastText, sizeof taken.leastText);
    GetDlgItemTextA(dialog, MostSizeId, taken.mostText, sizeof taken.mostText);
    bool read = readBound(taken.leastText, 0, &taken.leastSize) &&
                readBound(taken.mostText, 0, &taken.mostSize) &&
                (!taken.mostSize || taken.leastSize <= taken.mostSize);
    if (!read) {
        MessageBoxA(dialog,
                    "A size is a whole number of bytes, or one with K, M, G or T (thousands), or "
                    "KiB, MiB, GiB (1,024s): 10K, 5M, 1G. The least may not be above the most.",
                    MessageBoxTitle, MB_OK | MB_ICONERROR);
        return false;
    }
    filters = taken;
    return true;
}

INT_PTR CALLBACK filtersProc(HWND dialog, UINT message, WPARAM first, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextA(dialog, IncludeMasksId, filters.include);
        SetDlgItemTextA(dialog, ExcludeMasksId, filters.exclude);
        SetDlgItemTextA(dialog, LeastSizeId, filters.leastText);
        SetDlgItemTextA(dialog, MostSizeId, filters.mostText);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(first) == IDOK && takeDialog(dialog)) EndDialog(dialog, IDOK);
        if (LOWORD(first) == IDCANCEL) EndDialog(dialog, IDCANCEL);
        return TRUE;
    default: return FALSE;
    }
}

} // namespace

void showFilters(HWND owner) {
    auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
    DialogBoxParamA(module, MAKEINTRESOURCEA(FiltersDialogId), owner, filtersProc, 0);
}

bool filtersSet() {
    return anyMask(filters.include) || anyMask(filters.exclude) || filters.leastSize ||
           filters.mostSize;
}

void takeFilters() {
    copyText(filters.include, app.request.include);
    copyText(filters.exclude, app.request.exclude);
    app.request.leastSize = filters.leastSize;
    app.request.mostSize = filters.mostSize;
}
