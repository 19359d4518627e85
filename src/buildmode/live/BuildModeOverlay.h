// The tile grid laid over the lot while a build-mode state that shows it is
// on top, fading in and out, with a pulsing cross over the row and column of
// the tile being placed on. The controller owns it and updates it every
// frame; a lot of no size (the town map) has no grid.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "vectormath/Point3.h"

#include <cstdint>

namespace m3g {
class Mesh;
} // namespace m3g

namespace qf::app {

class BuildMode;
class ZebWorld;

class BuildModeOverlay {
public:
    // Length of a fade in or out.
    static constexpr int32_t kFadeTimeMs = 500;
    // The grid floats this far above the floor.
    static constexpr float kGridHeight = 0.015625f;
    // Every vertex's alpha without a border: 255 x 0.8 x 0.8, truncated.
    static constexpr uint8_t kGridAlpha = 163;
    // The cross's colour: white at alpha 0x88, pulsing at half the
    // controller's pulse.
    static constexpr uint32_t kCrossColour = 0x88FFFFFFu;
    static constexpr const char* kIdleTexture = "texture_hud_buildmode_floorgrid_idle.m3g";
    static constexpr const char* kActiveTexture = "texture_hud_buildmode_floorgrid_active.m3g";

    // Builds the grid when the width and the height are both non-zero; the
    // grid is not yet in the scene.
    BuildModeOverlay(BuildMode* buildMode, uint32_t width, uint32_t height, uint32_t border);
    // Takes the cross and the grid out of the scene.
    ~BuildModeOverlay();
    BuildModeOverlay(const BuildModeOverlay&) = delete;
    BuildModeOverlay& operator=(const BuildModeOverlay&) = delete;

    // Fades the grid in or out over 500 ms; during a fade a change of mind
    // reverses it without restarting the time. Hiding removes the cross.
    void SetVisible(bool visible);
    // Moves the grid and the cross to the storey's height.
    void SetToFloor(int32_t storey);
    // Replaces the cross with one over the lot's column and row (counted
    // from the lot's first tile); indices off the lot only remove it.
    void ShowHighlight(int32_t column, int32_t row);
    // The same for the lot tile under the world point.
    void ShowHighlight(const Vectormath::Aos::Point3& point);
    // Removes the cross from the scene and releases it.
    void ClearHighlight();
    // The cross's pulse and the running fade.
    void Update(int32_t ms);

    // ---- What the controller and the tests read ----
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    uint32_t GetBorder() const { return m_Border; }
    int32_t GetFadeTime() const { return m_FadeTime; }
    // The visibility being faded to (without a grid: the one asked for).
    bool IsVisible() const { return m_Visible; }
    bool IsFading() const { return m_Fading; }
    // The grid is (or is becoming) visible.
    bool IsShown() const { return m_Shown; }
    ::m3g::Mesh* GetGrid() const { return m_Grid.get(); }
    ::m3g::Mesh* GetHighlight() const { return m_Highlight.get(); }
    // The lot's first tile column (9 - width) and row (-9), where the grid
    // and the world's bounds start.
    int32_t GetFirstColumn() const;
    static constexpr int32_t kFirstRow = -9;

private:
    ZebWorld* GetWorld() const;
    void BuildGrid();
    void AttachGrid();

    BuildMode* m_BuildMode = nullptr;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_Border = 0;
    int32_t m_FadeTime = 0;
    bool m_Visible = false;
    bool m_Fading = false;
    bool m_Shown = false;
    midp::ReferenceCountedPointer<::m3g::Mesh> m_Grid;
    midp::ReferenceCountedPointer<::m3g::Mesh> m_Highlight;
};

} // namespace qf::app
