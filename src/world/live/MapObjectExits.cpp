// The exits of a multi-part object such as stairs: from the tile of one of
// its entrance points to the tiles its type's "exits" lead to, which may lie
// on another storey.
#include "world/live/MapObject.h"

#include "people/IZebObject.h"
#include "qf/serialization/Array.h"
#include "savegame/ObjectType.h"
#include "symbols/SymbolConstants.h"
#include "world/live/ZebWorld.h"

namespace qf::app {

std::vector<MapObject::ExitTile> MapObject::GetUsableExitsFrom(const Tile& from, const IZebObject* zeb)
{
    std::vector<ExitTile> exits;
    if (zeb == nullptr || (!CanOccupy() && !IsHeldBy(zeb)))
        return exits;
    const ObjectType* type = GetInterestPointDefinition();
    if (type == nullptr || !type->IsExtraDataUsable())
        return exits;
    // The person is a placed object too; its type decides which points it
    // may hold (a person without one holds only points open to anybody).
    const MapObject* person = dynamic_cast<const MapObject*>(zeb);
    const ObjectType* holder = person ? person->GetFootprintDefinition() : nullptr;

    int entrance = -1;
    for (int i = 0; i < GetInterestPointCount(); ++i) {
        if (WorldToTile(GetInterestPoint(i)) == from && GetInterestPointType(i) != SYMBOL_STAIR_EXIT &&
            type->IsTypeAllowedToHoldInterestPoint(holder, i))
            entrance = i;
    }
    if (entrance < 0)
        return exits;

    const ZebWorld* world = GetZebWorld();
    if (world == nullptr)
        return exits;
    const serialization::Array list = type->m_Extra.GetArray("exits");
    for (int i = 0; i < list.Size(); ++i) {
        const serialization::Object entry = list.GetObject(i);
        if (!entry.IsValid() || entry.Get<int32_t>("entrance_ip", -1) != entrance)
            continue;
        // An exit naming no point of the type leads nowhere.
        const int32_t exitPoint = entry.Get<int32_t>("exit_ip", -1);
        if (exitPoint < 0 || exitPoint >= GetInterestPointCount())
            continue;
        const Tile tile = WorldToTile(GetInterestPoint(exitPoint));
        if (world->IsWorldTileWalkable(tile) && world->IsInterestPointUsable(tile, this))
            exits.push_back({tile, entry.Get<Symbol>("anim"), entry.Get<Symbol>("support_anim")});
    }
    return exits;
}

} // namespace qf::app
