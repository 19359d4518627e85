// The developer overlay over the world: a darkening background, the paths of
// the fingers, the tile grid with its coordinates, the world grid's tile
// attributes and pathfinding data, and markers and labels for objects and
// Zebs. Each part has a developer menu switch under "Debug Layer"; the
// master switch is off, so with the defaults it draws nothing and lets every
// event pass to the layers below.
#pragma once

#include "qf/debug/DebugGraphics.h"
#include "qf/debug/LineGraphics.h"
#include "qf/layer/Layer.h"
#include "qf/math/Color.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace m3g {
class Renderer;
}

namespace qf::app {

class SceneGame;
class ZebWorld;

class DebugLayer : public Layer {
public:
    static constexpr int kTrailPointers = 4;
    static constexpr int kTrailPoints = 64;

    // The last points of one finger's movement, in whole pixels.
    struct PointerTrail {
        int32_t m_X[kTrailPoints] = {};
        int32_t m_Y[kTrailPoints] = {};
        // Where the next point goes once the trail is full.
        int32_t m_WritePosition = 0;
        int32_t m_Count = 0;
    };

    // The overlay's switches and its drawing state; the menu edits the
    // switches through their addresses.
    struct Settings {
        debug::DebugGraphics m_Graphics;
        debug::LineGraphics m_GridLines { 16, 16 };
        bool m_Enabled = false;
        int m_BackgroundOpacity = 50;
        bool m_ShowGrid = false;
        bool m_ShowGridCoordinates = false;
        bool m_ShowPathfinding = false;
        bool m_ShowAttributes = true;
        bool m_ShowHotspots = false;
        bool m_ShowInteractionPoints = true;
        bool m_ShowInteractionPointNames = true;
        bool m_ShowZebInteractionPoints = false;
        bool m_ShowZebActions = false;
        bool m_ShowZebAnimations = false;
        bool m_ShowObjectAnimations = false;
        bool m_ShowObjectBoundingBoxes = false;
        bool m_ShowObjectType = false;
        bool m_ShowObjectNames = false;
        bool m_ShowPointerMovement = false;
        bool m_ShowZebPositions = false;
        int m_AttributeOpacity = 100;
        uint32_t m_AttributeMask = 0xFFFFFFFFu;
        bool m_ShowHouse = false;
        PointerTrail m_Trails[kTrailPointers];
    };

    // The visible tiles: x from m_MinX to m_MaxX - 1, z likewise.
    struct TileRange {
        int32_t m_MinX = 0;
        int32_t m_MinZ = 0;
        int32_t m_MaxX = 0;
        int32_t m_MaxZ = 0;
        bool IsEmpty() const { return m_MinX >= m_MaxX || m_MinZ >= m_MaxZ; }
    };

    // A filled rectangle of one tile part, in tiles on the floor plane.
    struct TileQuad {
        float m_X0, m_Z0, m_X1, m_Z1;
        Color m_Colour;
    };

    // Registers the switches; removes them again when destroyed.
    DebugLayer();
    ~DebugLayer() override;
    DebugLayer(const DebugLayer&) = delete;
    DebugLayer& operator=(const DebugLayer&) = delete;

    // Records the fingers' movement; never takes an event.
    bool OnEvent(const Event& event) override;
    // The scene the engine layer shows, drawn over.
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    bool OnUpdate(const Timestep& timestep) override;
    void OnPrepare() {}

    // The overlay over `scene`: nothing without a world or a game camera, or
    // with the master switch off.
    void Draw(const boost::intrusive_ptr<::m3g::Renderer>& renderer, SceneGame* scene);
    // The objects' and Zebs' markers and labels, added to the batch.
    void AddMarkers(const SceneGame& scene, const ZebWorld& world);

    Settings& GetSettings() { return *m_Settings; }
    const Settings& GetSettings() const { return *m_Settings; }

    // The colour of attribute bit 0 to 29 (alpha 25).
    static const Color& GetAttributeColour(int bit);
    // The tile's parts in the attribute view: the summed colour fill and the
    // red wall strips, each with the attribute opacity; `a` is the masked
    // word. Returns the number of quads written to `out` (up to 5).
    static int GetAttributeQuads(uint32_t a, int32_t x, int32_t z, int opacity, TileQuad out[5]);
    // The tile's colour in the pathfinding view; false when it shows none.
    static bool GetPathfindingColour(uint32_t a, int opacity, Color& out);
    // The visible tiles of `world` through the application's screen corners;
    // empty before the scene's first update.
    static TileRange GetVisibleTileRange(const SceneGame& scene, const ZebWorld& world, int32_t screenWidth,
                                         int32_t screenHeight);
    // Whether the grid coordinates label the tile (on the town map only
    // every fifth row and column).
    static bool LabelsTile(int32_t x, int32_t z, bool mapMode);
    // The label of a Zeb for the switches; empty when it shows none.
    static std::string ZebLabel(const char* action, const char* phase, const char* animation, int32_t time,
                                int32_t duration, float x, float y, float z, bool actions, bool animations,
                                bool positions);
    // The animation percentage: time × 100 over the duration in single
    // precision, truncated; 0 for a duration of 0.
    static int32_t AnimationPercentage(int32_t time, int32_t duration);

private:
    void DrawFloorParts(const boost::intrusive_ptr<::m3g::Renderer>& renderer, SceneGame& scene, ZebWorld& world,
                        const TileRange& range);

    std::unique_ptr<Settings> m_Settings;
};

} // namespace qf::app
