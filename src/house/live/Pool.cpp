// A pool of the house: edges, group, dirtiness, tint and surfaces.
#include "house/live/Pool.h"

#include "house/PoolRecord.h"
#include "house/live/House.h"
#include "savegame/SurfaceData.h"
#include "symbols/Tweaks.h"
#include "world/live/MapObject.h"
#include "worldgrid/ZebWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qf::app {
namespace {

constexpr int32_t kPoolMostPaverWidth = 64;
constexpr double kPoolSecondsPerHour = 3600.0;
constexpr double kPoolSecondsPerDay = 86400.0;
// Clean water keeps its colour up to this dirtiness.
constexpr float kPoolCleanUpTo = 0.3f;
constexpr uint32_t kPoolWaterClean = 0x6464BEFFu;
constexpr uint32_t kPoolWaterDirty = 0xC7598032u;

bool PoolFitsInt32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

float PoolClampDirtiness(float dirtiness)
{
    return std::isnan(dirtiness) ? 0.0f : std::clamp(dirtiness, 0.0f, 1.0f);
}

// Whether two footprints overlap or share part of an edge, on a common
// storey; in 64 bits, whatever a save holds.
bool PoolFootprintsTouch(const Footprint& a, const Footprint& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    const auto overlap = [](int64_t startA, int64_t countA, int64_t startB, int64_t countB) {
        return std::min(startA + countA, startB + countB) - std::max(startA, startB);
    };
    if (overlap(a.m_Floor, a.m_FloorCount, b.m_Floor, b.m_FloorCount) <= 0)
        return false;
    const int64_t columns = overlap(a.m_X, a.m_Width, b.m_X, b.m_Width);
    const int64_t rows = overlap(a.m_Z, a.m_Depth, b.m_Z, b.m_Depth);
    return columns >= 0 && rows >= 0 && (columns > 0 || rows > 0);
}

// The surface the symbol names, or null: the table answers an unknown id
// with its first surface.
const Surface* PoolKnownSurface(const Symbol& id)
{
    const SurfaceData* data = SurfaceData::GetSurfaceData();
    const Surface* surface = data && id != Symbol() ? data->GetSurface(id) : nullptr;
    return surface && surface->m_Id == id ? surface : nullptr;
}

int32_t PoolSaturate(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t PoolAmountTimes(int32_t amount, int64_t tiles)
{
    int64_t product = 0;
    if (__builtin_mul_overflow(int64_t(amount), tiles, &product))
        return (amount < 0) != (tiles < 0) ? std::numeric_limits<int32_t>::min()
                                           : std::numeric_limits<int32_t>::max();
    return PoolSaturate(product);
}

// Prices and tile counts come from data and saves: sums and products stop at
// the 32-bit bounds instead of wrapping.
CurrencyValue PoolPriceTimes(const CurrencyValue& price, int64_t tiles)
{
    return {PoolAmountTimes(price.m_Zebcoins, tiles), PoolAmountTimes(price.m_LifestylePoints, tiles),
            PoolAmountTimes(price.m_Currency3, tiles)};
}

void PoolAddCost(CurrencyValue& total, const CurrencyValue& cost)
{
    total.m_Zebcoins = PoolSaturate(int64_t(total.m_Zebcoins) + cost.m_Zebcoins);
    total.m_LifestylePoints = PoolSaturate(int64_t(total.m_LifestylePoints) + cost.m_LifestylePoints);
    total.m_Currency3 = PoolSaturate(int64_t(total.m_Currency3) + cost.m_Currency3);
}

int64_t PoolInteriorTiles(const Footprint& footprint)
{
    return footprint.IsEmpty() ? 0 : int64_t(footprint.m_Width) * footprint.m_Depth;
}

// The tiles of the ring `width` tiles wide around the pool.
int64_t PoolRingTiles(const Footprint& footprint, int32_t width)
{
    if (footprint.IsEmpty())
        return 0;
    const int64_t w = footprint.m_Width;
    const int64_t d = footprint.m_Depth;
    return (w + 2 * int64_t(width)) * (d + 2 * int64_t(width)) - w * d;
}

// The dirt of `elapsed` seconds at one unit per `period` seconds.
float PoolDirtOver(int64_t elapsed, double period)
{
    if (elapsed <= 0 || !std::isfinite(period) || period <= 0.0)
        return 0.0f;
    return float(std::min(double(elapsed) / period, 1.0));
}

uint8_t PoolChannel(uint32_t argb, int shift)
{
    return uint8_t((argb >> shift) & 0xFFu);
}

} // namespace

Pool::Pool(House* house, const std::shared_ptr<PoolRecord>& record)
    : m_House(house), m_Record(record), m_Footprint(record ? record->GetFootprint() : Footprint())
{
}

Pool::~Pool() = default;

void Pool::CreateGeometry()
{
    m_HasGeometry = true;
}

void Pool::DestroyGeometry()
{
    m_HasGeometry = false;
}

void Pool::RefreshPoolEdges()
{
    m_Edges.clear();
    const int64_t x0 = m_Footprint.m_X;
    const int64_t z0 = m_Footprint.m_Z;
    const int64_t x1 = x0 + m_Footprint.m_Width;
    const int64_t z1 = z0 + m_Footprint.m_Depth;
    if (m_Footprint.IsEmpty() || !PoolFitsInt32(x1) || !PoolFitsInt32(z1))
        return;
    const auto edge = [&](int64_t ax, int64_t az, int64_t bx, int64_t bz) {
        m_Edges.push_back({int32_t(ax), int32_t(az), int32_t(bx), int32_t(bz), m_Footprint.m_Floor});
    };
    edge(x0, z0, x1, z0);
    edge(x1, z0, x1, z1);
    edge(x1, z1, x0, z1);
    edge(x0, z1, x0, z0);
}

void Pool::SetDayNightTint(uint32_t tint, uint32_t litTint)
{
    m_Tint = tint;
    m_LitTint = litTint;
}

void Pool::UpdateWaterTint()
{
    const float f = std::clamp((GetDirtiness() - kPoolCleanUpTo) / (1.0f - kPoolCleanUpTo), 0.0f, 1.0f);
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float clean = PoolChannel(kPoolWaterClean, shift);
        const float dirty = PoolChannel(kPoolWaterDirty, shift);
        colour |= uint32_t(clean + f * (dirty - clean)) << shift;
    }
    m_WaterTint = colour;
}

bool Pool::Contains(const Tile& tile) const
{
    // In 64 bits, so that a rectangle at the edge of the grid cannot wrap.
    const auto inside = [](int32_t value, int32_t start, int32_t count) {
        return int64_t(value) >= start && int64_t(value) < int64_t(start) + count;
    };
    return inside(tile.m_X, m_Footprint.m_X, m_Footprint.m_Width) &&
           inside(tile.m_Z, m_Footprint.m_Z, m_Footprint.m_Depth) &&
           inside(tile.m_Floor, m_Footprint.m_Floor, m_Footprint.m_FloorCount);
}

bool Pool::Contains(const MapObject* object) const
{
    return object && Contains(ZebWorld::WorldToTile(object->GetPos()));
}

int32_t Pool::GetPaverWidth() const
{
    const Surface* surface = m_Record ? PoolKnownSurface(m_Record->GetPaverWidth()) : nullptr;
    if (!surface || surface->m_Type != Surface::PaverWidth)
        return 1;
    return std::clamp(surface->m_Extra.Get<int32_t>("width", 1), 1, kPoolMostPaverWidth);
}

std::vector<Pool*> Pool::CollectGroup() const
{
    std::vector<Pool*> group;
    const std::vector<std::shared_ptr<Pool>>* pools = m_House ? &m_House->GetPools() : nullptr;
    const bool held = pools && std::any_of(pools->begin(), pools->end(),
                                           [this](const std::shared_ptr<Pool>& pool) { return pool.get() == this; });
    if (!held)
        return {const_cast<Pool*>(this)};
    // Grown from this pool: each member found is compared once with the
    // pools not yet in, and the marks keep the house's order.
    std::vector<bool> member(pools->size(), false);
    std::vector<size_t> found;
    for (size_t i = 0; i < pools->size(); ++i)
        if ((*pools)[i].get() == this && found.empty()) {
            member[i] = true;
            found.push_back(i);
        }
    for (size_t next = 0; next < found.size(); ++next) {
        const Footprint& reached = (*pools)[found[next]]->m_Footprint;
        for (size_t i = 0; i < pools->size(); ++i) {
            if (!member[i] && (*pools)[i] && PoolFootprintsTouch((*pools)[i]->m_Footprint, reached)) {
                member[i] = true;
                found.push_back(i);
            }
        }
    }
    for (size_t i = 0; i < pools->size(); ++i)
        if (member[i])
            group.push_back((*pools)[i].get());
    return group;
}

void Pool::FindNewMasterPool()
{
    Pool* leader = CollectGroup().front();
    m_Group = leader->weak_from_this();
    const float own = PoolClampDirtiness(m_Record ? m_Record->GetDirtiness() : 0.0f);
    if (leader != this && leader->m_Record && own > PoolClampDirtiness(leader->m_Record->GetDirtiness()))
        leader->m_Record->SetDirtiness(own);
}

float Pool::GetDirtiness() const
{
    const std::shared_ptr<Pool> leader = m_Group.lock();
    const PoolRecord* record = leader ? leader->m_Record.get() : m_Record.get();
    return PoolClampDirtiness(record ? record->GetDirtiness() : 0.0f);
}

void Pool::WriteGroupDirtiness(float dirtiness, const std::vector<Pool*>& also)
{
    const float value = PoolClampDirtiness(dirtiness);
    const std::shared_ptr<Pool> leader = m_Group.lock();
    Pool* target = leader ? leader.get() : this;
    if (target->m_Record)
        target->m_Record->SetDirtiness(value);
    if (m_House)
        for (const std::shared_ptr<Pool>& pool : m_House->GetPools())
            if (pool && pool->m_Record && pool->m_Group.lock().get() == target)
                pool->m_Record->SetDirtiness(value);
    for (Pool* pool : also)
        if (pool && pool->m_Record)
            pool->m_Record->SetDirtiness(value);
}

void Pool::CleanByAmount(float amount)
{
    if (!(amount > 0.0f))
        return;
    WriteGroupDirtiness(GetDirtiness() - amount, {});
}

void Pool::IncreaseDirtinessByZeb(int64_t elapsed)
{
    const float dirt = PoolDirtOver(elapsed, double(Tweaks::POOL_DIRTY_PERZEB_HOURS) * kPoolSecondsPerHour);
    if (dirt > 0.0f)
        WriteGroupDirtiness(GetDirtiness() + dirt, {});
}

void Pool::IncreaseDirtinessByBase(int64_t elapsed, const std::vector<Pool*>& pools)
{
    const float dirt = PoolDirtOver(elapsed, double(Tweaks::POOL_DIRTY_BASE_DAYS) * kPoolSecondsPerDay);
    if (dirt > 0.0f)
        WriteGroupDirtiness(GetDirtiness() + dirt, pools);
}

CurrencyValue Pool::SetPoolTypeForGroup(const Symbol& surface)
{
    CurrencyValue total;
    const Surface* known = PoolKnownSurface(surface);
    if (!known)
        return total;
    for (Pool* pool : CollectGroup()) {
        if (!pool->m_Record || pool->m_Record->GetPoolSurface() == surface)
            continue;
        pool->m_Record->SetPoolSurface(surface);
        PoolAddCost(total, PoolPriceTimes(known->m_Price, PoolInteriorTiles(pool->m_Footprint)));
    }
    return total;
}

CurrencyValue Pool::SetPaverTypeForGroup(const Symbol& surface)
{
    CurrencyValue total;
    const Surface* known = PoolKnownSurface(surface);
    if (!known)
        return total;
    for (Pool* pool : CollectGroup()) {
        if (!pool->m_Record || pool->m_Record->GetPaverSurface() == surface)
            continue;
        pool->m_Record->SetPaverSurface(surface);
        PoolAddCost(total, PoolPriceTimes(known->m_Price, PoolRingTiles(pool->m_Footprint, pool->GetPaverWidth())));
    }
    return total;
}

CurrencyValue Pool::SetPaverWidthTypeForGroup(const Symbol& width)
{
    CurrencyValue total;
    const Surface* known = PoolKnownSurface(width);
    if (!known || known->m_Type != Surface::PaverWidth)
        return total;
    for (Pool* pool : CollectGroup()) {
        if (!pool->m_Record || pool->m_Record->GetPaverWidth() == width)
            continue;
        const int32_t before = pool->GetPaverWidth();
        pool->m_Record->SetPaverWidth(width);
        const int32_t after = pool->GetPaverWidth();
        const Surface* pavers = PoolKnownSurface(pool->m_Record->GetPaverSurface());
        if (pavers && after > before)
            PoolAddCost(total, PoolPriceTimes(pavers->m_Price, PoolRingTiles(pool->m_Footprint, after) -
                                                                   PoolRingTiles(pool->m_Footprint, before)));
    }
    return total;
}

} // namespace qf::app
