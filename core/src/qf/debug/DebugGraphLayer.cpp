// The developer graphs' layer.
#include "qf/debug/DebugGraphLayer.h"

namespace qf::debug {

DebugGraphLayer::DebugGraphLayer()
    : Scene2DLayer("DebugGraphLayer")
{
}

DebugGraphLayer::~DebugGraphLayer() = default;

} // namespace qf::debug
