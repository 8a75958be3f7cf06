// Message pumping on the interface thread while a worker runs, for the window tests and for the
// programs that pose or time the real window.
#pragma once

#include <functional>

// Handles the thread's messages for about `milliseconds`.
void pumpMessages(int milliseconds);
// Handles messages until `done` holds or `milliseconds` pass; whether it held.
bool pumpUntil(const std::function<bool()>& done, int milliseconds = 20000);
// Pumps until the job state is Idle again and the panel shows it.
bool waitForIdle(int milliseconds = 60000);
