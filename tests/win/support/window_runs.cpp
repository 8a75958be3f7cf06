// Runs through the window as a user starts them, and looks at folder trees before and after.
#include "window_runs.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "panel_support.h"
#include "pump.h"

#include "app/state.h"
#include "app/window_state_win.h"

void switchModeTo(uint32_t mode) {
    // At most three presses, so a mode the switch never reaches ends the loop instead of hanging
    // the test; none is made when the mode is already set.
    for (int press = 0; press < 3 && app.compareMode != mode; ++press) {
        clickAt(OverSwitchAt500.x, OverSwitchAt500.y);
        // Even with 0 ms the queue is drained once, because pumpMessages looks at the time only
        // after its first pass.
        pumpMessages(0);
    }
    darkenPanel();
}

void pressStartButton() {
    clickAt(OverStartAt500.x, OverStartAt500.y);
}

bool waitForJobEnd() {
    return waitForIdle() && pumpUntil([] { return app.control.stopRequested == 0; });
}

std::vector<ListRow> runThroughWindow(uint32_t mode, const std::string& fieldA,
                                      const std::string& fieldB) {
    switchModeTo(mode);
    setFieldText(PathAId, fieldA);
    if (mode == FileMode) setFieldText(PathBId, fieldB);
    pressStartButton();
    darkenPanel();
    // A run that times out yields this one row in place of the list's, so a test comparing rows
    // fails with the reason in view.
    if (!waitForJobEnd()) return {{"the run did not end"}};
    return listRows();
}

TreeLook lookAtTree(const std::filesystem::path& root, uintmax_t readLimit) {
    TreeLook look;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        bool folder = entry.is_directory();
        uintmax_t size = folder ? 0 : entry.file_size();
        std::string bytes;
        if (!folder && size <= readLimit) {
            std::ifstream file(entry.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(file), {});
        }
        // The key keeps `root` in front, so looks compare equal only when taken of the same root;
        // a file over the limit has empty bytes here, as a folder does.
        look[entry.path()] = {folder, size, entry.last_write_time(), bytes};
    }
    return look;
}

std::set<std::pair<std::string, std::string>> pairsOf(const std::vector<ListRow>& rows) {
    std::set<std::pair<std::string, std::string>> pairs;
    // Row order and repeats are lost: rows (b, a) and (a, b) both give the one pair (a, b).
    for (const ListRow& row : rows)
        if (row[0] != "End") pairs.insert({std::min(row[0], row[1]), std::max(row[0], row[1])});
    return pairs;
}

std::string messageOf(const std::function<void()>& call) {
    std::string message;
    // The watch has to start before `call`, which may not return until its modal box is answered
    // from the other thread.
    DialogWatch watch("#32770", "Pairmark", [&](HWND box) {
        message = messageBoxText(box);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    call();
    // `message` is read only after the watcher marks its answer done; if no box comes, the wait
    // ends after 20 seconds and the text stays empty.
    pumpUntil([&] { return watch.answered(); });
    return message;
}
