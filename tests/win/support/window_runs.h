// Runs as a user starts them, and what they leave behind: the switch moved to a mode, the fields
// filled, Start pressed with pointer messages, the rows read back once the job is over; and a
// look at a folder tree to tell whether anything in it changed.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

// The twin rows' pairs, each as its two cells, the smaller first; the closing row left out.
std::set<std::pair<std::string, std::string>> pairsOf(const std::vector<ListRow>& rows);
// The text of the message box `call` brings, answered with OK.
std::string messageOf(const std::function<void()>& call);

// Pixels that light the switch and Start at a client width of 500.
constexpr POINT OverSwitchAt500 = {30, 20}, OverStartAt500 = {350, 20};

// Moves the mode switch on with pointer messages until the mode is `mode`.
void switchModeTo(uint32_t mode);
// Presses Start with pointer messages (Abort while a job is going).
void pressStartButton();
// Waits until the job is over: Idle, and its request forgotten.
bool waitForJobEnd();
// Switches to `mode`, fills the fields, presses Start and waits until the job is over; the rows
// the list then shows.
std::vector<ListRow> runThroughWindow(uint32_t mode, const std::string& fieldA,
                                      const std::string& fieldB = "");

// What one entry of a tree looks like from outside: a folder, or a file's size, last write time
// and bytes. Names are the platform's wide names, so any name is told apart.
struct EntryLook {
    bool folder;
    uintmax_t size;
    std::filesystem::file_time_type written;
    std::string bytes;
    bool operator==(const EntryLook&) const = default;
};
using TreeLook = std::map<std::filesystem::path, EntryLook>;
// Every entry under `root`, sub-folders included. Files larger than `readLimit` are known by size
// and time alone (a sparse 4 GiB file cannot be read in a test).
TreeLook lookAtTree(const std::filesystem::path& root, uintmax_t readLimit = 64 << 20);
