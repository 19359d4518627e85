// The developer heads-up display the application pushes as an overlay. In
// this build it draws nothing and drops the log lines it is handed.
#pragma once

#include "qf/LogBuffer.h"
#include "qf/scene2dnew/SpriteGraphicsLayer.h"

namespace qf {
namespace debug {

class DebugHUDLayer : public SpriteGraphicsLayer, public log::ILogListener {
public:
    DebugHUDLayer() : SpriteGraphicsLayer("SpriteGraphicsLayer") {}

    void OnDraw(SpriteGraphics& /*graphics*/) override {}
    void OnMessage(log::LogBuffer* /*source*/, log::LogBuffer* /*channel*/, const char* /*text*/, int /*length*/) override {}
};

} // namespace debug
} // namespace qf
