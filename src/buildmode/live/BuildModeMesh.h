// The translucent, coloured previews build mode draws over the lot: a room's
// outline, a wall of a room or storey, the wall plan of the storey above, a
// pool's edges, rim and pavers, and the floor highlight of an object. Up to
// seven small meshes hung into the world's visuals while the preview lives.
#pragma once

#include "buildmode/Footprint.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qf/math/Color.h"
#include "vectormath/Point3.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <memory>

namespace m3g {
class Group;
class Mesh;
} // namespace m3g

namespace qf::app {

class MeshData;
class RoomWall;

class BuildModeMesh {
public:
    struct PoolParameters {
        Color m_Color;
        bool m_HidePavers = false;
        bool m_HideEdges = false;
        // The paving ring's width in tiles.
        int32_t m_PaverWidth = 0;
    };

    struct RoomParameters {
        Color m_Color;
        // Storeys added to the footprint's or wall's storey.
        int32_t m_LevelOffset = 0;
        // Lifts the floor quad.
        float m_HeightOffset = 0.0f;
        bool m_HideWalls = false;
        bool m_HideFloor = false;
        bool m_FloorPlan = false;
        bool m_SingleFace = false;
    };

    // The preview colours.
    static constexpr Color kValidColour{248, 177, 40, 255};
    static constexpr Color kInvalidColour{177, 19, 25, 255};
    static constexpr Color kAddFloorColour{40, 177, 248, 255};

    // Heights of the previews above their storey, and of a pool's parts.
    static constexpr float kRoomFloorLift = 0.003125f;
    static constexpr float kHighlightLift = 1.0f;
    static constexpr float kWallHeight = 97.0f;
    static constexpr float kPoolFloorY = -71.0f;
    static constexpr float kPoolRimY = 1.0f;
    static constexpr float kPoolPaverY = 0.0f;

    // Appearance layers: floors go down first, caps last.
    static constexpr int kFloorLayer = -5;
    static constexpr int kWallLayer = 1;
    static constexpr int kCapLayer = 2;

    static constexpr const char* kFloorTexture = "texture_hud_buildmode_floorgrid_active.m3g";
    static constexpr const char* kWallTexture = "texture_hud_buildmode_wall_active.m3g";
    static constexpr const char* kCapTexture = "texture_hud_buildmode_wall_crosssection.m3g";

    // ---- The factories; the caller owns what they return ----
    // A room being built: orange when valid, else red.
    static std::unique_ptr<BuildModeMesh> CreateRoomMesh(const Footprint& footprint, bool valid, bool hideFloor,
                                                         bool hideWalls);
    // The floor highlight of an object (spelled so by its callers).
    static std::unique_ptr<BuildModeMesh> CreateHightlightMesh(const Footprint& footprint, const Color& colour);
    static std::unique_ptr<BuildModeMesh> CreatePoolMesh(const Footprint& footprint, bool valid, bool hidePavers,
                                                         bool hideEdges);
    // One edge of a pool between two tiles.
    static std::unique_ptr<BuildModeMesh> CreatePoolEdgeMesh(const Tile& from, const Tile& to);
    static std::unique_ptr<BuildModeMesh> CreateWallMesh(const std::shared_ptr<RoomWall>& wall);
    static std::unique_ptr<BuildModeMesh> CreateDeleteFloorWallMesh(const std::shared_ptr<RoomWall>& wall);
    static std::unique_ptr<BuildModeMesh> CreateAddFloorWallMesh(const std::shared_ptr<RoomWall>& wall);
    static std::unique_ptr<BuildModeMesh> CreateFloorPlanMesh(const std::shared_ptr<RoomWall>& wall,
                                                              int32_t storeyOffset);

    BuildModeMesh(const Footprint& footprint, const PoolParameters& parameters);
    BuildModeMesh(const Tile& from, const Tile& to, const PoolParameters& parameters);
    BuildModeMesh(const Footprint& footprint, const RoomParameters& parameters);
    // A null wall builds nothing.
    BuildModeMesh(const std::shared_ptr<RoomWall>& wall, const RoomParameters& parameters);
    // Takes every mesh out of the group it hangs in.
    ~BuildModeMesh();
    BuildModeMesh(const BuildModeMesh&) = delete;
    BuildModeMesh& operator=(const BuildModeMesh&) = delete;

    // The default vertex colour, alpha included, of every mesh.
    void SetColor(const Color& colour);
    // The alpha (0 to 1) of every mesh's default colour.
    void SetAlpha(float alpha);

    ::m3g::Mesh* GetFloorMesh() const { return m_FloorMesh.get(); }
    ::m3g::Mesh* GetOuterWallMesh() const { return m_OuterWallMesh.get(); }
    ::m3g::Mesh* GetWallMesh() const { return m_WallMesh.get(); }
    ::m3g::Mesh* GetWallCapMesh() const { return m_WallCapMesh.get(); }
    ::m3g::Mesh* GetPoolEdgeMesh() const { return m_PoolEdgeMesh.get(); }
    ::m3g::Mesh* GetPoolCapMesh() const { return m_PoolCapMesh.get(); }
    ::m3g::Mesh* GetPoolPaverMesh() const { return m_PoolPaverMesh.get(); }

    // The picking box of a wall preview (read by the construction states
    // and the construction layer); zero for other previews.
    Vectormath::Aos::Point3 m_BoundsMin{0.0f};
    Vectormath::Aos::Point3 m_BoundsMax{0.0f};

private:
    void CreateFloorMesh(const MeshData& data, const Color& colour);
    void CreateWallMesh(const MeshData& data, const Color& colour, bool inner);
    void CreateWallCapMesh(const MeshData& data);
    void CreatePoolEdgeMesh(const MeshData& data, const Color& colour);
    void CreatePoolCapMesh(const MeshData& data);
    void CreatePoolPaverMesh(const MeshData& data, const Color& colour);

    midp::ReferenceCountedPointer<::m3g::Mesh> m_FloorMesh;
    midp::ReferenceCountedPointer<::m3g::Mesh> m_OuterWallMesh;
    midp::ReferenceCountedPointer<::m3g::Mesh> m_WallMesh;
    midp::ReferenceCountedPointer<::m3g::Mesh> m_WallCapMesh;
    midp::ReferenceCountedPointer<::m3g::Mesh> m_PoolEdgeMesh;
    midp::ReferenceCountedPointer<::m3g::Mesh> m_PoolCapMesh;
    midp::ReferenceCountedPointer<::m3g::Mesh> m_PoolPaverMesh;
};

} // namespace qf::app
