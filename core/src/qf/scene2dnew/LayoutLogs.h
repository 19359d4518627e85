// The log channels of the layout system: trace (off), warnings and errors.
// Like every channel of the game, their output is compiled out of release builds.
#pragma once

#include "qf/LogBuffer.h"

namespace qf::scene2d_new {

extern log::LogBuffer traceLayouts;
extern log::LogBuffer warnLayouts;
extern log::LogBuffer errorLayouts;

} // namespace qf::scene2d_new
