// The logging system in one include: channels, listeners and the console
// listener.
#pragma once

#include "qf/ConsoleListener.h"
#include "qf/LogBuffer.h"
