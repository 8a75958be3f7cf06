// Path operations of start-up and of the folder field that need no platform.
#pragma once

#include <cstdint>

// Ends `path` right after its last backslash; a text without one stays as it is.
void stripFileName(char* path);
// The folder field's list: folders separated by ";", spaces around each no part of it. Calls
// `take` with each (a text of its own) in order, empty ones left out, while it returns true;
// false when an item does not fit a text or `take` refused one.
bool eachListedFolder(const char* list, bool (*take)(const char* folder, void* context),
                      void* context);
// `folder` added at the end of the field's `list` (a text) after "; ", unless the list is empty
// (then it is the list); false, the list untouched, when the join does not fit.
bool appendListedFolder(char* list, const char* folder);
