// Save results. The results go to a temporary file in the chosen folder and replace the chosen
// file only once whole; the compared files are never the target.
#include "results/save_win.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cstring>

#include "results/layer_win.h"
#include "results/row_text_win.h"
#include "results/rows_win.h"
#include "base/text.h"
#include "files/files.h"
#include "ui/message_box_win.h"

namespace {

// The folder the user last saved results to in this run of the program; empty before the first.
char lastSaveFolder[TextSize];

bool chooseWithDialog(HWND owner, char* path) {
    char folder[TextSize];
    suggestSaveFolder(folder);
    OPENFILENAMEA record = {};
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    record.hwndOwner = owner;
    record.lpstrFilter = "CSV for spreadsheets (*.csv)\0*.csv\0Tab-separated text (*.txt)\0*.txt\0";
    record.lpstrFile = path;
    record.nMaxFile = TextSize;
    record.lpstrDefExt = "csv";
    record.lpstrInitialDir = folder[0] ? folder : nullptr;
    record.lpstrTitle = "Save results";
    record.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR; // we ask to replace
    return GetSaveFileNameA(&record) != FALSE;
}

// What the file system says of a name: nothing there, something whose identity it would not
// give (some network servers), or an identity.
enum Existence { Missing, Unidentified, Identified };

// The file system's identity of an existing file or folder, whatever the name it is reached by.
Existence identityOf(const char* path, FileIdentity* identity) {
    // No access asked for: the identity only, with every kind of sharing left to others.
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Missing;
    BY_HANDLE_FILE_INFORMATION facts;
    bool known = resultsLayer.describeFile(file, &facts);
    CloseHandle(file);
    if (!known) return Unidentified;
    *identity = {facts.dwVolumeSerialNumber,
                 (uint64_t(facts.nFileIndexHigh) << 32) | facts.nFileIndexLow, 0};
    // A file index of 0, which some network servers give every file, tells nothing.
    return identity->file != 0 ? Identified : Unidentified;
}

bool samePathName(const char* a, const char* b) {
    char fullA[TextSize], fullB[TextSize];
    DWORD lengthA = GetFullPathNameA(a, TextSize, fullA, nullptr);
    DWORD lengthB = GetFullPathNameA(b, TextSize, fullB, nullptr);
    return lengthA && lengthA < TextSize && lengthB && lengthB < TextSize &&
           lstrcmpiA(fullA, fullB) == 0;
}

// One file under both names. Without both identities only the names can tell, and the same full
// name, in any case, counts as the same file.
bool sameFile(const char* a, const char* b) {
    FileIdentity first, second;
    if (!a[0] || !b[0]) return false;
    Existence knownA = identityOf(a, &first), knownB = identityOf(b, &second);
    if (knownA == Missing || knownB == Missing) return false;
    if (knownA == Unidentified || knownB == Unidentified) return samePathName(a, b);
    return first == second;
}

// The folder part of `path` (up to its last separator), or false when it has none.
bool folderOf(const char* path, char* folder) {
    const char* cut = std::strrchr(path, '\\');
    if (!cut) return false;
    copyLeft(path, folder, uint32_t(cut - path + (cut == path || cut[-1] == ':')));
    return true;
}

// The files the latest job read: a comparison its two, a folder search every file of its folder.
bool isJobInput(const char* target) {
    const JobInputs& compared = shownView->inputs;
    if (compared.mode == FileMode)
        return sameFile(target, compared.pathA) || sameFile(target, compared.pathB);
    char folder[TextSize];
    FileIdentity existing;
    return identityOf(target, &existing) != Missing && folderOf(target, folder) &&
           sameFile(folder, compared.pathA);
}

bool endsInCsv(const char* path) {
    size_t length = std::strlen(path);
    return length >= 4 && lstrcmpiA(path + length - 4, ".csv") == 0;
}

void tell(HWND owner, const char* first, const char* path, const char* last, UINT icon) {
    char text[4 * TextSize];
    copyText(first, text);
    appendText(appendText(text, path), last);
    MessageBoxA(owner, text, MessageBoxTitle, MB_OK | icon);
}

// The system's words for `error`, after a line break; nothing when it has none.
void describeError(DWORD error, char* text) {
    text[0] = '\n';
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, text + 1, TextSize - 1, nullptr);
    while (length > 0 && (text[length] == '\n' || text[length] == '\r')) --length;
    text[length ? length + 1 : 0] = '\0';
}

bool writeRows(HANDLE file, bool csv) {
    TextSink sink;
    if (!openSink(sink, csv ? CsvText : TabbedText, file)) return false;
    if (csv) putText(sink, "\xEF\xBB\xBF", 3);
    // The folder modes' rows say which are marked, for whoever acts on the saved list.
    const bool withMarks = shownView->rows.shape == TextRows;
    putHeader(sink, withMarks);
    uint32_t rows = shownRows(shownView->rows);
    for (uint32_t row = 0; row < rows && !sink.failed; ++row) putRow(sink, row, withMarks);
    bool written = flushSink(sink);
    closeSink(sink);
    return written;
}

// Writes the rows into a new temporary file in `folder` and returns its name in `temporary`.
bool writeBeside(const char* folder, bool csv, char* temporary) {
    if (!GetTempFileNameA(folder, "pmk", 0, temporary)) return false;
    HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // On disk before it replaces the target: a power cut after the move must not leave an empty
    // file where the old results were.
    bool written =
        file != INVALID_HANDLE_VALUE && writeRows(file, csv) && resultsLayer.flushFile(file);
    DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) written = CloseHandle(file) && written;
    SetLastError(error); // the reason of the failed step, not the close's
    return written;
}

// The last part of a path, without a trailing backslash or a drive's colon.
void lastPartOf(const char* path, char* part) {
    char whole[TextSize];
    copyText(path, whole);
    uint32_t length = textLength(whole);
    while (length && (whole[length - 1] == '\\' || whole[length - 1] == ':'))
        whole[--length] = '\0';
    const char* cut = std::strrchr(whole, '\\');
    copyText(cut ? cut + 1 : whole, part);
}

} // namespace

void suggestSaveName(char* name) {
    char part[TextSize];
    const JobInputs& compared = shownView->inputs;
    lastPartOf(compared.pathA, part);
    copyText(compared.mode == FileMode ? "Pairmark runs of " : "Pairmark twins of ", name);
    if (!part[0] || textLength(name) + textLength(part) + 5 > TextSize)
        copyText(compared.mode == FileMode ? "Pairmark runs" : "Pairmark twins", name);
    else
        appendText(name, part);
    appendText(name, ".csv");
}

void suggestSaveFolder(char* folder) {
    if (lastSaveFolder[0]) return copyText(lastSaveFolder, folder);
    if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
        folder[0] = '\0';
}

ResultsLayer resultsLayer = {chooseWithDialog, FlushFileBuffers, GetFileInformationByHandle,
                             SIZE_MAX};

void saveResults(HWND mainWindow) {
    if (listedJob->state != Idle) return; // the rows of a job going are not whole yet
    char target[TextSize] = {}, folder[TextSize], temporary[MAX_PATH + TextSize] = {};
    suggestSaveName(target);
    if (!resultsLayer.chooseSaveTarget(mainWindow, target)) return;
    if (isJobInput(target))
        return tell(mainWindow, "", target,
                    "\nis one of the files compared. Results are never written over them: choose "
                    "another name.",
                    MB_ICONWARNING);
    FileIdentity existing;
    if (identityOf(target, &existing) != Missing) {
        char question[2 * TextSize];
        copyText(target, question);
        appendText(question, "\nalready exists. Replace it?");
        if (MessageBoxA(mainWindow, question, MessageBoxTitle, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    bool saved = folderOf(target, folder) && writeBeside(folder, endsInCsv(target), temporary) &&
                 MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (saved) return copyText(folder, lastSaveFolder);
    char reason[TextSize];
    describeError(GetLastError(), reason);
    if (temporary[0]) DeleteFileA(temporary);
    tell(mainWindow, "The results could not be saved to\n", target, reason, MB_ICONERROR);
}
