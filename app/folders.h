// Path operations of start-up that need no platform.
#pragma once

// Ends `path` right after its last backslash; a text without one stays as it is.
void stripFileName(char* path);
