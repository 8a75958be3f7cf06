// Listing a folder, or a folder and its sub-folders, as one sequence of entries whose names are
// relative to the folder: the file layer's listings, walked depth first.
#pragma once

#include "files/files.h"

// Called with each entry, its name relative to the folder walked ("name", or
// "sub" PathSeparator "name" when sub-folders are taken); false stops the walk.
using VisitEntry = bool (*)(const FolderEntry& entry, void* context);

enum WalkOutcome {
    Walked,    // every entry was visited
    NotWalked, // the folder, a sub-folder or a name within did not fit or could not be listed
    Stopped    // the visitor returned false
};

// Visits the entries of `folder` (with `intoSubfolders`, of every sub-folder too) through
// `entry`, the caller's room for one. A folder reached through a link or junction is visited as
// an entry but never entered, so no link can make the walk loop. "." and ".." are visited only
// in a walk of the folder alone, which passes every entry on as the listing gives it.
WalkOutcome walkFolder(const char* folder, bool intoSubfolders, FolderEntry& entry,
                       VisitEntry visit, void* context);
