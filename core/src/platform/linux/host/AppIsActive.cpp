// The process-wide active flag; inactive until the first activation, so
// input that arrives before it is not handed on.
#include "platform/linux/host/AppIsActive.h"

std::atomic<bool> g_AppIsActive{false};
