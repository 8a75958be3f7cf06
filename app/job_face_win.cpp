// The panel's face following the job state: Start or Abort, the progress strip, the figures.
#include "app/job_face_win.h"

#include "app/search_figures_win.h"
#include "app/state.h"
#include "app/window_state_win.h"

PanelScene panelScene() {
    return {.width = win.clientWidth,
            .height = win.clientHeight,
            .dpi = win.dpi,
            .mode = app.compareMode,
            .idle = app.control.state == Idle,
            .job = &app.control,
            .jobStartedAt = win.jobStartedAt};
}

void showJobFace(HWND window) {
    const PanelScene scene = panelScene();
    if (scene.idle) KillTimer(window, ProgressTimer);
    showSearchFigures(); // the Idle face's, where the job face has its strip
    showPanelFace(window, scene);
}

void progressTick(HWND window, WPARAM timerId) {
    if (timerId != ProgressTimer) return;
    const PanelScene scene = panelScene();
    if (!scene.idle) return repaintProgress(window, scene);
    repaintPanel(window, scene);
    KillTimer(window, ProgressTimer);
}
