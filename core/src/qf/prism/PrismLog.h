// The render framework's log channels: "prism-trace" onto the engine's trace
// channel and "prism-info" onto its info channel.
#pragma once

#include "qf/LogBuffer.h"

namespace qf::prism {

extern log::LogBuffer trace;
extern log::LogBuffer info;

} // namespace qf::prism
