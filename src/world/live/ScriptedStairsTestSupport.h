// A scene that holds only staircases and a scripted straight staircase, for
// the path tests, the path fuzz target and the path benchmark: the stairs
// join a foot tile and a head tile, and the scene answers the pathfinder's
// stairs lookup and object-change counter.
#pragma once

#include "qf/serialization/Database.h"
#include "savegame/ObjectRecord.h"
#include "symbols/ZebSymbol.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldgrid/Tile.h"
#include "world/live/ZebWorld.h"

#include <cstdint>
#include <vector>

namespace qf::app::test {

// Registers itself while it lives.
class StairsScene : public IPlacedObjectScene {
public:
    StairsScene() { SetCurrent(this); }
    ~StairsScene() { SetCurrent(nullptr); }
    StairsScene(const StairsScene&) = delete;
    StairsScene& operator=(const StairsScene&) = delete;

    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    void FindObjectsByType(const Symbol& type, std::vector<MapObject*>& out) const override
    {
        ++m_Lookups;
        out.clear();
        for (MapObject* object : m_Objects) {
            if (object->GetType() == Symbol("OBJECT_STAIRS_STRAIGHT") && type == Symbol("OBJECT_ABSTRACT_STAIRS"))
                out.push_back(object);
        }
    }
    uint32_t GetObjectChangeCounter() const override { return m_Counter; }

    std::vector<MapObject*> m_Objects;
    uint32_t m_Counter = 0;
    mutable int m_Lookups = 0;
};

// A straight staircase whose entry point is its foot on the lower storey
// and whose exit is its head on the upper one; the exits are scripted as
// the type's "exits" give them.
class ScriptedStairs : public MapObject {
public:
    ScriptedStairs(serialization::Database& database, const Tile& foot, const Tile& head)
        : MapObject(Symbol("OBJECT_STAIRS_STRAIGHT"), Symbol("stairs_1")), m_Foot(foot), m_Head(head)
    {
        SetRecord(ObjectRecord(database.CreateObject()));
        SetPos(TileToWorld(foot));
        AddInterestPoint({TileToWorld(foot), 0, true});
        AddInterestPoint({TileToWorld(head), 0, true});
    }
    std::vector<ExitTile> GetUsableExitsFrom(const Tile& from, const IZebObject*) override
    {
        ++m_Asked;
        if (from == m_Foot)
            return {{m_Head, Symbol("ANIM_STAIRS_UP"), Symbol()}};
        if (from == m_Head)
            return {{m_Foot, Symbol("ANIM_STAIRS_DOWN"), Symbol()}};
        return {};
    }
    Symbol GetStairAction() const override { return Symbol("ACTION_USE_STAIRS"); }
    Tile GetClosestTileInFootprintTo(const Tile& tile) const override
    {
        return tile.m_Floor == m_Head.m_Floor ? m_Head : m_Foot;
    }

    Tile m_Foot;
    Tile m_Head;
    int m_Asked = 0;
};

} // namespace qf::app::test
