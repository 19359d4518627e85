// A pool of the house shown: one rectangle of ground tiles dug out, with its
// water surface, its interior (floor and walls), the stone lip at its rim,
// the paver strips along the rim and the paving area around it, all batched
// in the house's mesh store. Pools that touch form a group that shares one
// dirtiness, kept by the group's master pool; the pool tints itself for the
// time of day, retextures its surfaces and prices them.
#pragma once

#include "buildmode/Footprint.h"
#include "house/gen/PaverEndType.h"
#include "house/gen/mesh/MeshBatcher.h"
#include "store/CurrencyValue.h"
#include "symbols/ZebSymbol.h"
#include "worldgrid/Tile.h"

#include "qf/math/Color.h"
#include "vectormath/Point3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class House;
class MapObject;
class PoolRecord;
class Price;

class Pool : public std::enable_shared_from_this<Pool> {
public:
    // One stretch of the rim that carries a wall, a lip and a paver strip,
    // from one tile corner to another along one axis, with the pool on the
    // left of the walk from start to end.
    struct PoolEdge {
        using EndType = PaverEndType;
        // The end is open: the stretch does not run on into the neighbouring
        // stretch of the rim there, because another pool touches.
        static constexpr int32_t kEndOpen = 1;
        static constexpr int32_t kStartOpen = 2;

        Tile m_Start;
        Tile m_End;
        int32_t m_OpenEnds = 0;
        EndType m_StartType = EndType::END_OUTER_CORNER;
        EndType m_EndType = EndType::END_OUTER_CORNER;

        bool operator==(const PoolEdge& other) const = default;
    };

    // One rectangle of the pool floor while the geometry is built, with the
    // shading bits of its floor panel (the panel's side and corner bits).
    struct PoolSection {
        int32_t m_X = 0;
        int32_t m_Z = 0;
        int32_t m_Width = 0;
        int32_t m_Depth = 0;
        uint32_t m_Shading = 0;

        bool operator==(const PoolSection& other) const = default;
    };

    // Water colours; their ARGB words are written into the water's vertex
    // colours unchanged, so the byte a vertex reads as red is the colour's
    // blue: the clean water shows light blue, the dirty murky green.
    static const Color s_WaterColourClean;
    static const Color s_WaterColourDirty;

    // The pool's water lies this far below the ground, in world units.
    static constexpr float kWaterHeight = -7.0f;

    Pool(House* house, const std::shared_ptr<PoolRecord>& record);
    virtual ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    const std::shared_ptr<PoolRecord>& GetRecord() const { return m_Record; }
    const Footprint& GetFootprint() const { return m_Footprint; }

    // The water, then (when the record asks for geometry) the interior, lip
    // and paving, each added to the house's mesh store.
    virtual void CreateGeometry();
    // Takes every submesh the pool has out of the mesh store.
    virtual void DestroyGeometry();
    virtual void SetVisible(bool visible);
    void CreateGeometryForWater();
    bool HasGeometry() const { return m_WaterMesh || m_InteriorMesh || m_PavingMesh || m_LipMesh; }

    // The rim stretches again from the footprint and the pool bits of the
    // world's grid; none for a footprint without tiles or beyond the
    // 32-bit range.
    void RefreshPoolEdges();
    const std::vector<PoolEdge>& GetEdges() const { return m_Edges; }
    // The floor cut at the open ends of the stretches, with shading bits.
    void GeneratePoolSections(std::vector<PoolSection>& sections) const;

    // This pool and every pool of the house joined to it through pools
    // whose footprints touch (overlapping, side by side or corner to
    // corner).
    std::vector<Pool*> GetPoolGroup() const;
    // Chooses the group's master (smallest z, then smallest x) and hands
    // it this pool's dirtiness when that is higher.
    void FindNewMasterPool();
    // The master; null when there is none yet or it is gone.
    std::shared_ptr<Pool> GetMasterPool() const { return m_MasterPool.lock(); }

    // The group's dirtiness, 0 to 1, read from the master's record (this
    // pool's own while there is no master).
    float GetDirtiness() const;
    // Stores the group's dirtiness, clamped to 0-1 (not a number: 0); the
    // group's water is recoloured when the dirtiness moves into another
    // twentieth.
    void SetDirtiness(float dirtiness);
    // Dirt over `elapsed` seconds: a whole unit every POOL_DIRTY_BASE_DAYS
    // days, written into every pool of `pools` too, so that a later
    // regrouping starts from it; and every POOL_DIRTY_PERZEB_HOURS hours of
    // one person swimming. A period that is not positive, and time running
    // backwards, add nothing.
    void IncreaseDirtinessByBase(int64_t elapsed, const std::vector<Pool*>& pools);
    void IncreaseDirtinessByZeb(int64_t elapsed);
    // Lowers the dirtiness; a negative amount or not a number does nothing.
    void CleanByAmount(float amount);

    // The water colour from the dirtiness (clean up to 0.3, fully dirty at
    // 1) under the tint, written into the water's vertices.
    void UpdateWaterTint();
    // The new tint (ARGB) and its shade at 75 %: the interior, lip and
    // paving vertices that carried the old tint or shade take the new ones.
    void SetDayNightTint(uint32_t tint, uint32_t unused);
    uint32_t GetTintColour() const { return m_TintColour; }
    uint32_t GetShadeColour() const { return m_ShadeColour; }
    uint32_t GetWaterColour() const { return m_WaterColour; }

    // Changes one surface of this pool and returns its cost: zero when the
    // pool has it already, and for a symbol that names no surface of that
    // kind (nothing changes then). The interior costs its price per tile
    // of the pool, the paving its price per rim tile times the paver
    // width; a wider paving costs the paving's price for the tiles added,
    // a narrower one pays back the construction refund of the tiles taken
    // away, as a positive amount.
    CurrencyValue SetPoolType(const Symbol& surface);
    CurrencyValue SetPaverType(const Symbol& surface);
    CurrencyValue SetPaverWidthType(const Symbol& width);
    // The same for every pool of the group, summed; a new paver width has
    // the house rebuild its pools.
    CurrencyValue SetPoolTypeForGroup(const Symbol& surface);
    CurrencyValue SetPaverTypeForGroup(const Symbol& surface);
    CurrencyValue SetPaverWidthTypeForGroup(const Symbol& width);
    Symbol GetPoolType() const;
    Symbol GetPaverType() const;
    Symbol GetPaverWidthType() const;
    // The "width" of the paver-width surface; 1 when the surface or the
    // value is missing. Kept within 1-64.
    int32_t GetPaverWidth() const;
    // The rim tiles that carry a stretch: the sum of the stretches' lengths.
    int64_t GetPerimeter() const;
    // The surfaces' value, or the minimum tile cost of building times the
    // pool's tiles when that is larger.
    Price GetPrice() const;

    // Whether the tile lies in the footprint (storeys included).
    bool Contains(const Tile& tile) const;
    // Whether the object stands in the pool: a poolside object by the pool
    // tile in front of its anchor, any other wholly inside the footprint.
    bool Contains(const MapObject* object) const;
    Vectormath::Aos::Point3 GetCentreInWorldSpace() const;

    // The mesh store's keys of the four pieces.
    MeshBatcher::TextureID GetInteriorKey() const;
    MeshBatcher::TextureID GetWaterKey() const;
    MeshBatcher::TextureID GetPavingKey() const;
    MeshBatcher::TextureID GetLipKey() const;
    const MeshBatcher::SubmeshPointer& GetInteriorMesh() const { return m_InteriorMesh; }
    const MeshBatcher::SubmeshPointer& GetWaterMesh() const { return m_WaterMesh; }
    const MeshBatcher::SubmeshPointer& GetPavingMesh() const { return m_PavingMesh; }
    const MeshBatcher::SubmeshPointer& GetLipMesh() const { return m_LipMesh; }

private:
    // The master, or this pool while there is none.
    Pool* GetDirtTarget();
    const Pool* GetDirtTarget() const;
    // The pool bit of the tile on the pool's storey in the world's grid.
    bool IsPoolTile(int64_t x, int64_t z) const;
    void AddEdge(const Tile& start, const Tile& end, bool reachesCorner);
    // Paving area tiles claimed for this pool, marked in the grid.
    std::vector<Tile> ClaimPavingArea(int32_t width);

    House* m_House;
    std::shared_ptr<PoolRecord> m_Record;
    Footprint m_Footprint;
    std::vector<PoolEdge> m_Edges;
    MeshBatcher::SubmeshPointer m_InteriorMesh;
    MeshBatcher::SubmeshPointer m_WaterMesh;
    MeshBatcher::SubmeshPointer m_PavingMesh;
    MeshBatcher::SubmeshPointer m_LipMesh;
    // The keys the submeshes stand under in the mesh store, so that they
    // are found again whatever the record says by then.
    MeshBatcher::TextureID m_InteriorKey;
    MeshBatcher::TextureID m_PavingKey;
    MeshBatcher::TextureID m_LipKey;
    uint32_t m_TintColour = 0xFFFFFFFFu;
    uint32_t m_ShadeColour = 0xFFBBBBBBu;
    uint32_t m_WaterColour;
    std::weak_ptr<Pool> m_MasterPool;
};

} // namespace qf::app
