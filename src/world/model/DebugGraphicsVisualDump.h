// The model's visual dump drawn into the developer tools' shape batch: the
// skeleton views of character creation and Zeb editing flush it over their
// frame.
#pragma once

#include "qf/debug/DebugGraphics.h"
#include "world/model/VisualDumpTreeInterface.h"

namespace qf::debug {

class DebugGraphics::VisualDumpTreeInterface : public qf::app::VisualDumpTreeInterface {
public:
    explicit VisualDumpTreeInterface(DebugGraphics& graphics) : m_Graphics(graphics) {}

    bool IsHighlight(const ::m3g::Node* node) override;
    // The transform's axes one unit long.
    void DrawTransform(const ::m3g::Transform& transform) override;
    // A cross 16 units across.
    void DrawMarker(const float* position, const Colour& colour) override;
    void DrawLine(const float* from, const float* to, const Colour& colour) override;
    // Bone names would cover the skeleton; they are left out.
    void DrawText(const char* text, const float* position) override;

private:
    DebugGraphics& m_Graphics;
};

} // namespace qf::debug
