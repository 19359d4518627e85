// The exterior of a house as the town map shows it: hip roofs, outer walls
// with their doors and windows, the ground shadow, the lot's pools with their
// water and paving, the foot path and the lot's trees, all built once from
// the house's record. The geometry lives in the world's texture-batched
// meshes under fixed keys; afterwards the exterior only tints, scrolls,
// shows, hides and picks it.
#pragma once

#include "house/gen/mesh/MeshBatcher.h"
#include "house/live/HouseFootPathMesh.h"
#include "microedition/ReferenceCountedPointer.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace m3g {
class Mesh;
class Submesh;
} // namespace m3g

namespace Vectormath::Aos {
class Matrix4;
}

namespace qf::app {

struct CameraRay;
struct Tile;
class HouseRecord;
class MapObject;
class RoofMesh;
class WallMesh;

class HouseExternalMesh {
public:
    // The batch keys of the town-map textures.
    static constexpr const char* kDoorWindowTexture = "texture_paintover_townmap_doorwin.m3g";
    static constexpr const char* kPoolInsidesTexture = "texture_townmap_pool_insides.m3g";
    static constexpr const char* kWaterTexture = "texture_townmap_water.m3g";
    static constexpr const char* kPavingTexture = "texture_townmap_pool_paving.m3g";

    // Builds the record's whole exterior into the batcher.
    HouseExternalMesh(const std::shared_ptr<HouseRecord>& record, MeshBatcher* batcher);
    // An exterior of the given house and shadow boxes without geometry, for
    // the world's culling and picking alone; one box stands for both.
    HouseExternalMesh(const Vectormath::Aos::Point3& minimum, const Vectormath::Aos::Point3& maximum)
        : HouseExternalMesh(minimum, maximum, minimum, maximum)
    {
    }
    HouseExternalMesh(const Vectormath::Aos::Point3& houseMinimum, const Vectormath::Aos::Point3& houseMaximum,
                      const Vectormath::Aos::Point3& shadowMinimum, const Vectormath::Aos::Point3& shadowMaximum);
    ~HouseExternalMesh();
    HouseExternalMesh(const HouseExternalMesh&) = delete;
    HouseExternalMesh& operator=(const HouseExternalMesh&) = delete;

    // Roofs, walls and shadow; false, with nothing batched, when strict and
    // the roof cannot be built. Called by the constructor.
    bool Generate(const std::shared_ptr<HouseRecord>& record, MeshBatcher* batcher, bool strict);
    // The lot's trees as scaled-down placed objects of the scene.
    void CreateTrees(const HouseRecord& record);
    // Pool floors and side walls, water and paving in three shared batches.
    void CreatePools(const std::shared_ptr<HouseRecord>& record, MeshBatcher* batcher);

    // The tint (0xAARRGGBB) of every batch this exterior draws into; the
    // roof's faces take their facing shades again.
    void ApplyDayNightTint(uint32_t colour, MeshBatcher* batcher);
    uint32_t GetTint() const { return m_Tint; }
    // Scrolls the water batch shared by every town pool by the frame's
    // milliseconds. The offsets stay in (-1, 0], the same image under the
    // texture's repeat, so that long play loses no precision.
    static void UpdateWaterScroll(int dt, MeshBatcher& batcher);
    // The shadow by the second flag, everything else by the first.
    void SetVisible(bool house, bool shadow);
    // Whether the house (box 0) or the shadow (any other box) was last shown.
    bool IsBoxVisible(int box) const { return m_Visible[box == 0 ? 0 : 1]; }
    // Takes this exterior's sections out of the batcher and the trees it made
    // out of the scene (those still there), so that the exterior the world
    // builds in its place does not draw beside hidden leftovers.
    void HideMeshes(MeshBatcher* batcher);
    // Whether the camera ray meets the house box.
    bool Intersection(const CameraRay& ray) const;
    // Deletes the roof and wall meshes; the sections and the foot path stay.
    void Clear();

    // Box 0 is the house (picking and everything but the shadow), any other
    // the shadow.
    const Vectormath::Aos::Point3 GetBoxMin(int box) const
    {
        return Vectormath::Aos::Point3(box == 0 ? m_BoundsMin : m_ShadowBoundsMin);
    }
    const Vectormath::Aos::Point3 GetBoxMax(int box) const
    {
        return Vectormath::Aos::Point3(box == 0 ? m_BoundsMax : m_ShadowBoundsMax);
    }

    // The foot path in front of the house; null without one.
    HouseFootPathMesh* GetFootPathMesh() const { return m_FootPath.get(); }
    void SetFootPathMesh(std::unique_ptr<HouseFootPathMesh> footPath);

    // The sections in their batches; null where the house has none.
    const MeshBatcher::SubmeshPointer& GetShadowSubmesh() const { return m_ShadowSubmesh; }
    const MeshBatcher::SubmeshPointer& GetRoofSubmesh() const { return m_RoofSubmesh; }
    const MeshBatcher::SubmeshPointer& GetWallSubmesh() const { return m_WallSubmesh; }
    const MeshBatcher::SubmeshPointer& GetPoolSubmesh() const { return m_PoolSubmesh; }
    const MeshBatcher::SubmeshPointer& GetPavingSubmesh() const { return m_PavingSubmesh; }
    const MeshBatcher::SubmeshPointer& GetWaterSubmesh() const { return m_WaterSubmesh; }
    const std::vector<RoofMesh*>& GetRoofMeshes() const { return m_RoofMeshes; }
    const std::vector<WallMesh*>& GetWallMeshes() const { return m_WallMeshes; }
    const std::string& GetRoofTexture() const { return m_RoofTexture; }
    // The trees this exterior put into the scene.
    const std::vector<MapObject*>& GetTrees() const { return m_Trees; }

    // Paving tiles by x, then z.
    static bool TileSorter(const Tile& a, const Tile& b);

private:
    // Grows the house box to hold the point.
    void Widen(const Vectormath::Aos::Vector3& point);

    std::shared_ptr<HouseRecord> m_HouseRecord;
    MeshBatcher::SubmeshPointer m_ShadowSubmesh;
    MeshBatcher::SubmeshPointer m_RoofSubmesh;
    MeshBatcher::SubmeshPointer m_WallSubmesh;
    MeshBatcher::SubmeshPointer m_PoolSubmesh;
    MeshBatcher::SubmeshPointer m_PavingSubmesh;
    MeshBatcher::SubmeshPointer m_WaterSubmesh;
    Vectormath::Aos::Vector3 m_BoundsMin;
    Vectormath::Aos::Vector3 m_BoundsMax;
    Vectormath::Aos::Vector3 m_ShadowBoundsMin;
    Vectormath::Aos::Vector3 m_ShadowBoundsMax;
    std::vector<RoofMesh*> m_RoofMeshes;
    std::vector<WallMesh*> m_WallMeshes;
    std::string m_RoofTexture;
    std::unique_ptr<HouseFootPathMesh> m_FootPath;
    // The wall batch's key as the sections were batched under it.
    MeshBatcher::TextureID m_WallKey;
    std::vector<MapObject*> m_Trees;
    bool m_Visible[2] = {true, true};
    uint32_t m_Tint = 0xFFFFFFFFu;
};

// The wall batch key of a house: its wall surface's "vertical_tiling"
// texture under the door-and-window overlay.
MeshBatcher::TextureID GetWallTextureID(const std::shared_ptr<HouseRecord>& record);

} // namespace qf::app
