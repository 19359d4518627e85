// A pool of the house shown: the rectangle its water covers, its edges (walls
// for path finding), the group of touching pools that share a leader, their
// dirtiness, tint and surfaces with the cost of repainting them. Its water
// and paving meshes are not built yet (the house mesh generator builds them,
// with the rim broken where pools meet); everything else is the pool's own.
#pragma once

#include "buildmode/Footprint.h"
#include "store/CurrencyValue.h"
#include "symbols/ZebSymbol.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class House;
class MapObject;
class PoolRecord;

class Pool : public std::enable_shared_from_this<Pool> {
public:
    // One edge of the pool: its two end points (tile corners) on the pool's
    // storey. The four edges walk the rim with the pool on their left.
    struct Edge {
        int32_t m_X0 = 0;
        int32_t m_Z0 = 0;
        int32_t m_X1 = 0;
        int32_t m_Z1 = 0;
        int32_t m_Storey = 0;
        bool operator==(const Edge& other) const = default;
    };

    Pool(House* house, const std::shared_ptr<PoolRecord>& record);
    virtual ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    const std::shared_ptr<PoolRecord>& GetRecord() const { return m_Record; }
    const Footprint& GetFootprint() const { return m_Footprint; }

    // Builds and drops the water and paving meshes (none yet).
    void CreateGeometry();
    void DestroyGeometry();
    bool HasGeometry() const { return m_HasGeometry; }

    // The four edges of the footprint, made again; none for a footprint
    // without tiles or reaching beyond the 32-bit range.
    void RefreshPoolEdges();
    const std::vector<Edge>& GetEdges() const { return m_Edges; }

    // The tint and the tint when lit, both ARGB.
    void SetDayNightTint(uint32_t tint, uint32_t litTint);
    uint32_t GetTint() const { return m_Tint; }
    uint32_t GetLitTint() const { return m_LitTint; }
    // The water's colour (ARGB) from the group's dirtiness: clean light blue
    // up to 0.3, then towards murky green, reached at 1.
    void UpdateWaterTint();
    uint32_t GetWaterTint() const { return m_WaterTint; }

    // Whether the tile lies in the footprint (storeys included).
    bool Contains(const Tile& tile) const;
    // Whether the object's tile does.
    bool Contains(const MapObject* object) const;
    // The paving's width in tiles: the integer "width" of the paver-width
    // surface's extra data, 1 when it has none; a symbol that names no
    // paver-width surface counts as 1 too. Kept within 1-64.
    int32_t GetPaverWidth() const;

    // The group's leader (held weakly; null when gone or not yet found).
    std::shared_ptr<Pool> GetGroup() const { return m_Group.lock(); }
    // The group is every pool of the house joined to this one through pools
    // whose footprints overlap or share part of an edge on the same storey
    // (meeting at a corner point does not join them); its leader is the
    // group's first pool in the house's order. A pool joining a group with
    // more dirt than the leader hands the leader its dirt.
    void FindNewMasterPool();

    // Dirtiness of the group, read from its leader (its own without one),
    // 0-1; a value outside that or not a number in the record reads as the
    // nearest bound or 0.
    float GetDirtiness() const;
    // Lowers the group's dirtiness, not below 0; a negative amount does
    // nothing.
    void CleanByAmount(float amount);
    // Dirt that a swimmer and time bring over `elapsed` seconds: a whole
    // unit every POOL_DIRTY_PERZEB_HOURS hours of swimming and every
    // POOL_DIRTY_BASE_DAYS days, never above 1. A period that is not
    // positive, and a time that runs backwards, add nothing. The group's
    // pools all keep the new value, so that a regrouping starts from it.
    void IncreaseDirtinessByZeb(int64_t elapsed);
    void IncreaseDirtinessByBase(int64_t elapsed, const std::vector<Pool*>& pools);

    // Repaint every pool of the group; the cost of the change. A pool that
    // has the surface already costs nothing, and a symbol that names no
    // surface (for the width, no paver-width surface) changes nothing and
    // costs nothing. The interior costs the surface's price per tile of the
    // pool, the paving per tile of its ring (paver-width tiles around the
    // pool); a wider ring costs the paving's price per tile added, a
    // narrower one nothing. Amounts stop at the 32-bit bounds.
    CurrencyValue SetPoolTypeForGroup(const Symbol& surface);
    CurrencyValue SetPaverTypeForGroup(const Symbol& surface);
    CurrencyValue SetPaverWidthTypeForGroup(const Symbol& width);

private:
    // This pool and the house's pools joined to it, in the house's order
    // (this pool first when the house does not hold it).
    std::vector<Pool*> CollectGroup() const;
    // Stores the group's dirtiness in the leader and the pools that share
    // it, and in `also`.
    void WriteGroupDirtiness(float dirtiness, const std::vector<Pool*>& also);

    House* m_House;
    std::shared_ptr<PoolRecord> m_Record;
    Footprint m_Footprint;
    std::vector<Edge> m_Edges;
    std::weak_ptr<Pool> m_Group;
    uint32_t m_Tint = 0xFFFFFFFFu;
    uint32_t m_LitTint = 0xFFFFFFFFu;
    uint32_t m_WaterTint = 0xFFFFFFFFu;
    bool m_HasGeometry = false;
};

} // namespace qf::app
