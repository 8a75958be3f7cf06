// Folder listings walked depth first, names made relative to the folder walked; see
// folder_walk.h. The walk keeps one path of the sub-folder in hand, so each level below holds
// only its open listing and the length of its part of the path.
#include "files/folder_walk.h"

#include <cstring>

#include "base/text.h"

namespace {

struct Walk {
    const char* folder;     // the folder walked
    bool intoSubfolders;    // whether sub-folders are entered
    FolderEntry* entry;     // the caller's room for one entry
    VisitEntry visit;       // what each entry is handed to
    void* context;          // the visitor's own
    VisitEntry enterFolder; // whether a sub-folder is entered; null: every one
    char within[TextSize];  // the sub-folder in hand, relative to `folder`; "" at the top
};

bool isDotEntry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// The listing of the sub-folder in hand, `name` within the listing `parent`, and still the
// folder `listed` that the parent's listing described; 0, with `*why` set, when its path does
// not fit or it cannot be listed, which is also how a folder swapped for a link since it was
// listed ends.
ListingHandle openListing(Walk& walk, ListingHandle parent, const char* name, FileIdentity listed,
                          Unlisted* why) {
    *why = Unlisted::Refused;
    if (!parent) return fileLayer.firstEntry(walk.folder, walk.entry);
    char path[TextSize];
    if (!folderPrefix(path, walk.folder) || !joinTexts(path, path, walk.within)) {
        *why = Unlisted::TooLong;
        return 0;
    }
    ListingHandle listing = fileLayer.firstSubEntry(parent, path, name, listed, walk.entry);
    // The layers refuse a folder whose listing pattern (the path and "\*.*") would not fit.
    if (!listing && textLength(path) + 4 >= TextSize) *why = Unlisted::TooLong;
    return listing;
}

// Puts `within` and the separator before the entry's name; false when the result does not fit.
bool makeRelative(const Walk& walk) {
    if (walk.within[0] == '\0') return true;
    char relative[TextSize];
    if (!joinTexts(relative, walk.within, PathSeparator) ||
        !joinTexts(relative, relative, walk.entry->name))
        return false;
    copyText(relative, walk.entry->name);
    return true;
}

WalkOutcome walkWithin(Walk& walk, ListingHandle parent, const char* name, FileIdentity listed);

// Enters the folder the entry of `parent` names, and comes back to the sub-folder in hand.
WalkOutcome enter(Walk& walk, ListingHandle parent) {
    uint32_t kept = textLength(walk.within); // the path in hand, to return to
    copyText(walk.entry->name, walk.within); // already relative to the folder walked
    const char* name = walk.within + (kept == 0 ? 0 : kept + 1); // its name within `parent`
    WalkOutcome outcome = walkWithin(walk, parent, name, walk.entry->identity);
    walk.within[kept] = '\0';
    return outcome;
}

// Visits the sub-folder in hand once more, marked with why it could not be listed whole; Walked
// unless the visitor stops the walk.
WalkOutcome reportUnlisted(Walk& walk, Unlisted why) {
    FolderEntry& entry = *walk.entry;
    copyText(walk.within, entry.name);
    entry.sizeLow = entry.sizeHigh = 0;
    entry.isFolder = true;
    entry.isLink = entry.unknown = false;
    entry.identity = {};
    entry.unlisted = why;
    return walk.visit(entry, walk.context) ? Walked : Stopped;
}

// Walks the folder walked (no `parent`) or the sub-folder in hand. A sub-folder that cannot be
// listed whole is reported and the walk goes on; only the folder walked ends it.
WalkOutcome walkWithin(Walk& walk, ListingHandle parent, const char* name, FileIdentity listed) {
    Unlisted trouble = Unlisted::No;
    ListingHandle listing = openListing(walk, parent, name, listed, &trouble);
    if (!listing) return parent ? reportUnlisted(walk, trouble) : NotWalked;
    trouble = Unlisted::No;
    WalkOutcome outcome = Walked;
    ListingStep step = ListingStep::Entry;
    do {
        if (walk.intoSubfolders && isDotEntry(walk.entry->name)) continue;
        walk.entry->unlisted = Unlisted::No;
        if (!makeRelative(walk)) {
            trouble = Unlisted::TooLong; // no text holds its name: its folder is reported
        } else if (!walk.visit(*walk.entry, walk.context)) {
            outcome = Stopped;
        } else if (walk.intoSubfolders && walk.entry->isFolder && !walk.entry->isLink &&
                   (!walk.enterFolder || walk.enterFolder(*walk.entry, walk.context))) {
            outcome = enter(walk, listing);
        }
    } while (outcome == Walked &&
             (step = fileLayer.nextEntry(listing, walk.entry)) == ListingStep::Entry);
    fileLayer.closeListing(listing);
    if (step == ListingStep::Failed) trouble = Unlisted::Refused;
    if (outcome != Walked || trouble == Unlisted::No) return outcome;
    return parent ? reportUnlisted(walk, trouble) : NotWalked;
}

} // namespace

bool folderPrefix(char* prefix, const char* folder) {
    uint32_t length = textLength(folder);
    char last = length ? folder[length - 1] : '\0';
    // Windows takes "/" as a separator too.
    bool ends = last == PathSeparator[0] || (PathSeparator[0] == '\\' && last == '/');
    return joinTexts(prefix, folder, ends ? "" : PathSeparator);
}

WalkOutcome walkFolder(const char* folder, bool intoSubfolders, FolderEntry& entry,
                       VisitEntry visit, void* context, VisitEntry enterFolder) {
    Walk walk = {folder, intoSubfolders, &entry, visit, context, enterFolder, ""};
    return walkWithin(walk, 0, nullptr, {});
}
