// The scene's searches for a place to sit, to watch TV or to dance, the
// dining-table test behind them, the dance-floor test of relationship rewards
// and the random pick of an object of a type.
#include "app/SceneSpots.h"

#include "game/IGameApplication.h"
#include "house/live/Room.h"
#include "people/live/ZebObject.h"
#include "symbols/SymbolConstants.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <array>
#include <cmath>

namespace qf::app {

namespace {

// Seats at least this far from the point are no candidates.
constexpr float kSpotsMaxSeatDistance = 100000.0f;
// The squares searched around a person for a TV in no room and around a
// radio in no room.
constexpr int32_t kSpotsTvFloorArea = 5;
constexpr int32_t kSpotsDanceArea = 8;

// A draw of the application's generator in [0, count - 1]; 0 without an
// application, and never outside the range whatever the generator answers.
size_t SpotsRandomIndex(size_t count)
{
    if (count <= 1)
        return 0;
    IGameApplication* application = GetApplication();
    const int drawn = application ? application->Rand(0, static_cast<int>(count) - 1) : 0;
    return drawn > 0 && static_cast<size_t>(drawn) < count ? static_cast<size_t>(drawn) : 0;
}

// A square footprint of `size` tiles centred on the tile, on its storey.
Footprint SpotsCenteredFootprint(const Tile& tile, int32_t size)
{
    return Footprint(tile.m_Floor, tile.m_X - size / 2, tile.m_Z - size / 2, size, size);
}

// The area of a scored search: the object's room, else the square.
Footprint SpotsArea(const MapObject& object, const Tile& centre, int32_t size)
{
    if (const std::shared_ptr<Room> room = object.GetRoom())
        return room->GetFootprint();
    return SpotsCenteredFootprint(centre, size);
}

// The best-scored tile of the area, row by row, then storey by storey; only
// a score above the best so far replaces it. `out` is written only by a tile
// that became the best.
template <class Score>
bool SpotsFindBestTile(const Footprint& area, Tile& out, Score&& score)
{
    int best = 0;
    for (int32_t floor = 0; floor < area.m_FloorCount; ++floor) {
        for (int32_t z = 0; z < area.m_Depth; ++z) {
            for (int32_t x = 0; x < area.m_Width; ++x) {
                const Tile tile(area.m_X + x, area.m_Z + z, area.m_Floor + floor);
                const int value = score(tile);
                if (value > best) {
                    best = value;
                    out = tile;
                }
            }
        }
    }
    return best > 0;
}

} // namespace

bool SceneSpots::IsValidSitObject(const ZebObject* zeb, MapObject* object, bool needTable, const Symbol& seatType,
                                  const Symbol& tableType) const
{
    if (object == nullptr || !object->IsType(Symbol(OBJECT_ABSTRACT_SITTABLE)))
        return false;
    // The object's operations take the person as the callers hand it.
    auto* person = const_cast<ZebObject*>(zeb);
    if (object->IsType(Symbol(OBJECT_ABSTRACT_CHAIR)) && !object->ChairIsSittable(person, -1))
        return false;
    if (seatType != Symbol() && !object->IsType(seatType))
        return false;
    if (object->IsOccupiedByBuildMode())
        return false;
    if (!object->CanOccupy() && (person == nullptr || !person->HasOccupied(object)))
        return false;
    if (needTable && !ChairHasDinnerTable(object, tableType))
        return false;
    // The same free spot the walk to the seat will ask for, from where the
    // person stands: a seat whose only spots others hold or stand on, or
    // that the person cannot reach, is no seat for it.
    const Vectormath::Aos::Point3 from = person ? person->GetPos() : object->GetPos();
    return object->GetAppropriateInterestPoint(from, true, person, person ? person->GetTypeDefinition() : nullptr) != -1;
}

MapObject* SceneSpots::FindSitObject(const ZebObject* zeb, bool needTable, const Symbol& seatType,
                                     const Symbol& tableType) const
{
    const auto& objects = m_Objects.GetObjects();
    const size_t count = objects.size();
    const size_t start = SpotsRandomIndex(count);
    for (size_t step = 0; step < count; ++step) {
        MapObject* object = objects[(start + step) % count].get();
        if (IsValidSitObject(zeb, object, needTable, seatType, tableType))
            return object;
    }
    return nullptr;
}

MapObject* SceneSpots::FindSitObjectClosest(const ZebObject* zeb, const Vectormath::Aos::Point3& point,
                                            bool needTable, const Symbol& seatType, const Symbol& tableType) const
{
    MapObject* best = nullptr;
    float bestDistance = kSpotsMaxSeatDistance;
    for (const qf::Ref<MapObject>& object : m_Objects.GetObjects()) {
        if (!IsValidSitObject(zeb, object.get(), needTable, seatType, tableType))
            continue;
        const Vectormath::Aos::Point3& at = object->GetPos();
        const float dx = at.getX() - point.getX();
        const float dy = at.getY() - point.getY();
        const float dz = at.getZ() - point.getZ();
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = object.get();
        }
    }
    return best;
}

MapObject* SceneSpots::FindSitObjectTV(const ZebObject* zeb, const MapObject* tv) const
{
    if (tv == nullptr)
        return nullptr;
    const std::shared_ptr<Room> tvRoom = tv->GetRoom();
    const auto& objects = m_Objects.GetObjects();
    const size_t count = objects.size();
    const size_t start = SpotsRandomIndex(count);
    MapObject* best = nullptr;
    int bestScore = 0;
    for (size_t step = 0; step < count; ++step) {
        MapObject* object = objects[(start + step) % count].get();
        if (!IsValidSitObject(zeb, object, false, Symbol(), Symbol()) || object->GetRoom() != tvRoom)
            continue;
        const int score = tv->TvViewingScore(object);
        if (score > bestScore) {
            bestScore = score;
            best = object;
        }
    }
    return best;
}

bool SceneSpots::FindSitFloorTV(ZebObject* zeb, MapObject* tv, Tile& out) const
{
    if (tv == nullptr || (zeb == nullptr && tv->GetRoom() == nullptr))
        return false;
    const Tile centre = zeb != nullptr ? zeb->GetTilePosition() : Tile();
    return SpotsFindBestTile(SpotsArea(*tv, centre, kSpotsTvFloorArea), out,
                             [&](const Tile& tile) { return tv->TvViewingScore(tile, zeb); });
}

bool SceneSpots::FindRandomDancePosInRoom(ZebObject* zeb, MapObject* radio, Tile& out) const
{
    if (radio == nullptr)
        return false;
    return SpotsFindBestTile(SpotsArea(*radio, radio->GetTilePosition(), kSpotsDanceArea), out,
                             [&](const Tile& tile) { return radio->RadioDancingScore(tile, zeb); });
}

bool SceneSpots::ChairHasDinnerTable(MapObject* seat, const Symbol& tableType) const
{
    if (seat == nullptr || seat->IsType(Symbol(OBJECT_ABSTRACT_COUCH)))
        return false;
    if (seat->IsType(Symbol(OBJECT_ABSTRACT_PICNICTABLE)))
        return true;
    const Tile front = seat->GetTilePositionInFront(1);
    const Symbol diningTable(OBJECT_ABSTRACT_DINING_TABLE);
    MapObject* table = m_Objects.FindFirst([&](MapObject* object) {
        return object->IsType(diningTable) && !object->IsOccupiedByBuildMode() && object->ContainsTile(front);
    });
    if (table == nullptr)
        return false;
    for (int slot = 0; slot < table->GetBenchtopCount(); ++slot) {
        const MapObject* onTop = table->GetBenchtopObject(slot);
        if (onTop != nullptr && onTop->GetTilePosition() == front)
            return false;
    }
    return tableType == Symbol() || table->IsType(tableType);
}

bool SceneSpots::GetChairDinnerBenchtop(MapObject* seat, Tile& out) const
{
    if (seat == nullptr || seat->IsType(Symbol(OBJECT_ABSTRACT_PICNICTABLE)))
        return false;
    out = seat->GetTilePositionInFront(1);
    return true;
}

bool SceneSpots::DancefloorContainsZebs(const ZebObject* a, const ZebObject* b) const
{
    if (a == nullptr || b == nullptr)
        return false;
    const Symbol dancefloor(OBJECT_PLACABLE_CLUB_DANCEFLOOR);
    const MapObject* floor =
        m_Objects.FindFirst([&dancefloor](MapObject* object) { return object->IsType(dancefloor); });
    return floor != nullptr && floor->DancefloorContainsZeb(a->GetID()) && floor->DancefloorContainsZeb(b->GetID());
}

MapObject* SceneSpots::FindRandomObjectByType(const Symbol& type) const
{
    std::array<MapObject*, kMaxRandomObjects> found {};
    size_t count = 0;
    for (const qf::Ref<MapObject>& object : m_Objects.GetObjects()) {
        if (count == found.size())
            break;
        if (object->IsType(type) && !object->IsOccupiedByBuildMode())
            found[count++] = object.get();
    }
    return count == 0 ? nullptr : found[SpotsRandomIndex(count)];
}

} // namespace qf::app
