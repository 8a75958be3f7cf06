// Path entry (placeholder until the panel lands).
#include "app/path_entry_win.h"

void takeDroppedPath(HWND, HDROP drop) {
    DragFinish(drop);
}
