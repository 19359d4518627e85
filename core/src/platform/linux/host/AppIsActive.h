// Whether the application is active: false at process start, true from each
// become-active notice until the next resign-active notice. The application
// delegate writes it on the main thread; the touch view reads it.
#pragma once

#include <atomic>

extern std::atomic<bool> g_AppIsActive;
