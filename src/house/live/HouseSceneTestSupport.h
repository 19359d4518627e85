// Test support for the house among its scene: a scene that lists placed
// objects and people and records what the house asks of it, a build mode that
// marks placements, people that are placed objects, and object types the
// shipped content lacks (ghost footprints, benchtops, cots, exits).
#pragma once

#include "house/live/HouseTestSupport.h"

#include "TestAppEngine.h"
#include "buildmode/IBuildMode.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "game/TownValueReward.h"
#include "people/IZebObject.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldgrid/AttributeLayer.h"
#include "world/live/ZebWorld.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {

// A placed object whose benchtop slots the test gives (a model's locators
// would), at world positions.
class HouseSceneObject : public MapObject {
public:
    using MapObject::MapObject;
    int GetBenchtopCount() const override { return int(m_Slots.size()); }
    Point3 GetBenchtopPosition(int slot) const override
    {
        return slot >= 0 && slot < int(m_Slots.size()) ? m_Slots[size_t(slot)] : GetPos();
    }
    std::vector<Point3> m_Slots;
};

// A person of the scene: a placed object that answers as a live person, with
// its record, activity and posture object.
class HouseSceneZeb : public MapObject, public FakeZebObject {
public:
    HouseSceneZeb(const Symbol& type, ZebRecord* record)
        : MapObject(type, record ? record->GetID() : Symbol()), FakeZebObject(Symbol(), record)
    {
    }
    bool IsActive() const override { return m_Active; }
    const IMapObject* GetPersonObject() const override { return this; }
    // The scene tells people apart by the pointer a person hands out; a
    // test person hands out its own address, which nothing reads through.
    ZebObject* ToZebObject() override { return reinterpret_cast<ZebObject*>(this); }
    void ReleasePostureObject() override { m_Posture = nullptr; }
    bool OccupyPostureObject(MapObject* object, bool) override
    {
        OccupiedLock lock;
        if (!object || !object->OccupiedCapture(-1, this, lock))
            return false;
        m_Posture = object;
        return true;
    }
    bool m_Active = false;
};

// The registered scene: its placed objects in order (people among them), the
// people by id, and what the house asked of it.
class HouseScene final : public IPlacedObjectScene, public ISceneGame {
public:
    // ---- the placed objects ----
    ZebWorld* GetZebWorld() const override { return m_World; }
    bool IsHouseMode() const override { return true; }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ISceneGame* GetSceneGame() override { return this; }
    uint32_t GetObjectChangeCounter() const override { return m_ObjectChangeCounter; }
    void VisitMapObjects(const std::function<void(MapObject&)>& visit) const override
    {
        for (const qf::Ref<MapObject>& object : m_Objects)
            visit(*object);
    }
    MapObject* GetObjectAt(const Tile& tile, bool) const override
    {
        return First([&](MapObject& object) { return object.ContainsTile(tile); });
    }
    MapObject* GetObjectAtByType(const Symbol& type, const Tile& tile, bool) const override
    {
        return First([&](MapObject& object) { return object.IsType(type) && object.ContainsTile(tile); });
    }
    MapObject* FindObjectWithFlagsAt(const Tile& tile, uint32_t flags) const override
    {
        return First([&](MapObject& object) { return object.HasObjectFlag(flags) && object.ContainsTile(tile); });
    }
    void FindObjectsByType(const Symbol& type, std::vector<MapObject*>& out) const override
    {
        out.clear();
        for (const qf::Ref<MapObject>& object : m_Objects)
            if (object->IsType(type))
                out.push_back(object.get());
    }
    void GetObjectsWithFlagsAt(const Tile& tile, uint32_t objectFlags, int32_t footprintFlags,
                               std::vector<MapObject*>& out, bool) const override
    {
        out.clear();
        for (const qf::Ref<MapObject>& object : m_Objects) {
            if (object->ContainsTile(tile) && (objectFlags == 0 || object->HasObjectFlag(objectFlags)) &&
                (footprintFlags == 0 || (object->GetFootprintFlag() & footprintFlags) != 0))
                out.push_back(object.get());
        }
    }
    bool IsZebAt(const Vectormath::Aos::Point3& point, const ZebObject* except) const override
    {
        const Tile tile = WorldToTile(point);
        for (const auto& [id, zeb] : m_Zebs) {
            if (zeb->m_Active && zeb->ToZebObject() != except && zeb->GetTilePosition() == tile)
                return true;
        }
        return false;
    }
    std::vector<IZebObject*> GetActiveZebObjects() const override
    {
        std::vector<IZebObject*> active;
        for (const auto& [id, zeb] : m_Zebs)
            if (zeb->m_Active)
                active.push_back(zeb.get());
        return active;
    }
    void InvalidatePathfinding() override { ++m_PathInvalidations; }
    void SetPlayer(const Symbol& id) override
    {
        m_PlayerId = id;
        m_PlayerChoices.push_back(id);
    }

    // ---- the game scene ----
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    // A placed object of the type (inert when the factory lacks it) at the
    // tile's centre or the point, listed, with its footprint put down when
    // asked.
    MapObject* CreateObjectOnWorldTile(const Symbol& type, const Tile& tile, int32_t facing, Symbol id,
                                       ObjectRecord record, bool applyFootprint) override
    {
        return CreateObject(type, TileToWorld(tile), facing, id, record, applyFootprint);
    }
    MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3& position, int32_t facing, Symbol id,
                            ObjectRecord record, bool applyFootprint) override
    {
        qf::Ref<MapObject> object(new HouseSceneObject(type, id));
        if (const ObjectFactory* factory = ObjectFactory::GetInstance()) {
            if (const ObjectType* definition = factory->GetObjectType(type)) {
                object->SetObjectType(definition);
                object->SetObjectFlags(definition->GetFlags());
            }
        }
        object->SetRecord(record);
        object->SetFacing(facing);
        object->SetPos(position);
        object->CenterObject();
        if (applyFootprint)
            object->ApplyFootprint(true);
        m_Created.push_back(object.get());
        Add(object.get());
        return object.get();
    }
    IZebObject* GetZeb(const Symbol& id) const override
    {
        const auto found = m_Zebs.find(id);
        return found == m_Zebs.end() ? nullptr : found->second.get();
    }
    IZebObject* GetPlayerZeb() const override { return GetZeb(m_PlayerId); }
    void RestoreZeb(const Symbol& id) override
    {
        m_Restored.push_back(id);
        if (const auto found = m_Zebs.find(id); found != m_Zebs.end() && !m_RefuseRestore)
            found->second->m_Active = true;
    }
    void MakeActiveZebPlayer() override { ++m_ActivePlayerRequests; }
    bool SpawnLocationZebs() override
    {
        if (m_LocationAI)
            ++m_LocationSpawns;
        return m_LocationAI;
    }

    // ---- the test's side ----
    void Add(MapObject* object)
    {
        m_Objects.push_back(qf::Ref<MapObject>(object));
        ++m_ObjectChangeCounter;
    }
    // A person of the save's record, listed with the placed objects and
    // standing on the tile.
    HouseSceneZeb& AddZeb(ZebRecord* record, const ObjectType* type, const Tile& tile, bool active)
    {
        qf::Ref<HouseSceneZeb> zeb(new HouseSceneZeb(type ? type->GetID() : Symbol(), record));
        if (type) {
            zeb->SetObjectType(type);
            zeb->SetObjectFlags(type->GetFlags());
        }
        zeb->SetPos(TileToWorld(tile));
        zeb->m_Active = active;
        m_Zebs[zeb->GetID()] = zeb;
        Add(zeb.get());
        return *zeb;
    }

    ZebWorld* m_World = nullptr;
    std::vector<qf::Ref<MapObject>> m_Objects;
    std::map<Symbol, qf::Ref<HouseSceneZeb>> m_Zebs;
    uint32_t m_ObjectChangeCounter = 0;
    bool m_LocationAI = false;
    bool m_RefuseRestore = false;
    Symbol m_PlayerId;
    // What the house asked.
    std::vector<MapObject*> m_Created;
    std::vector<Symbol> m_Restored;
    std::vector<Symbol> m_PlayerChoices;
    int m_ActivePlayerRequests = 0;
    int m_LocationSpawns = 0;
    int m_PathInvalidations = 0;

private:
    template <class Predicate>
    MapObject* First(const Predicate& predicate) const
    {
        for (const qf::Ref<MapObject>& object : m_Objects)
            if (predicate(*object))
                return object.get();
        return nullptr;
    }
};

// Build mode as the house asks it: placements marked valid or invalid, the
// wall and room tests answered by the test, an object on a wall when its own
// tile lies on the wall's run.
class HouseSceneBuildMode final : public IBuildMode {
public:
    int GetState() const override { return 0; }
    void SetCameraTarget(const Vectormath::Aos::Point3&, bool) override {}
    void OnHouseFloorChanged() override {}
    void ClearValidState(MapObject* object) override
    {
        object->SetRuntimeFlag(kValid | kInvalid, false);
    }
    bool IsArcToolActive() const override { return m_ArcTool; }
    bool IsPlacedOnWall(MapObject*) const override { return m_OnWall; }
    bool InValidRoom(MapObject*) const override { return m_InRoom; }
    bool IsObjectOnWall(MapObject* object, const Tile& start, const Tile& end, bool) const override
    {
        const Tile tile = object->GetTilePosition();
        return tile.m_Floor == start.m_Floor && tile.m_X >= std::min(start.m_X, end.m_X) &&
               tile.m_X <= std::max(start.m_X, end.m_X) && tile.m_Z >= std::min(start.m_Z, end.m_Z) &&
               tile.m_Z <= std::max(start.m_Z, end.m_Z);
    }
    void SetValidState(MapObject* object, bool valid) override
    {
        object->SetRuntimeFlag(valid ? kInvalid : kValid, false);
        object->SetRuntimeFlag(valid ? kValid : kInvalid, true);
    }

    static constexpr uint32_t kValid = 0x200000;
    static constexpr uint32_t kInvalid = 0x100000;
    bool m_OnWall = true;
    bool m_InRoom = true;
    bool m_ArcTool = false;
};

// The house fixture with the scene, build mode and layer host above
// registered, the save game of the published template, and the test types
// added to the shipped ones.
class HouseSceneTest : public HouseTest {
protected:
    void SetUp() override
    {
        HouseTest::SetUp();
        ASSERT_TRUE(LoadTypes());
        m_Objects.m_World = &m_World;
        IPlacedObjectScene::SetCurrent(&m_Objects);
        m_BuildModeBefore = IBuildMode::GetCurrent();
        IBuildMode::SetCurrent(&m_BuildMode);
        m_Engine.SetSceneGame(&m_Objects);
        m_Save = std::make_shared<SaveGame>(VFS::GetVFS()->OpenInputStream(
            CString("/content_footprint/savegames/default.sb")));
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
    }

    void TearDown() override
    {
        m_World.SetHouse(nullptr);
        m_House.reset();
        m_Engine.SetSaveGame(nullptr);
        m_Engine.SetSceneGame(nullptr);
        IBuildMode::SetCurrent(m_BuildModeBefore);
        IPlacedObjectScene::SetCurrent(&m_Scene);
        m_Objects.m_Objects.clear();
        m_Objects.m_Zebs.clear();
        m_Save.reset();
        HouseTest::TearDown();
    }

    // A placed object of the type on the tile, listed in the scene with its
    // footprint put down.
    MapObject& Put(const char* type, const Tile& tile, int facing = 0)
    {
        qf::Ref<MapObject> object(new HouseSceneObject(Symbol(type), Symbol()));
        const ObjectType* definition = Type(type);
        object->SetObjectType(definition);
        object->SetObjectFlags(definition ? definition->GetFlags() : 0);
        object->SetFacing(facing);
        object->SetPos(TileToWorld(tile));
        object->CenterObject();
        object->ApplyFootprint(true);
        m_Objects.Add(object.get());
        return *object;
    }

    // A new person of the save: its record located at `location` with its
    // home, and its live person in the scene.
    HouseSceneZeb& AddZeb(const char* id, const char* type, const char* location, const char* home,
                          const Tile& tile = Tile(8, 8, 0), bool active = false)
    {
        const std::shared_ptr<ZebRecord> record = m_Save->CreateZebRecord(Symbol(id), Symbol(type));
        record->SetMapLocation(Symbol(location));
        record->SetHome(Symbol(home));
        return m_Objects.AddZeb(record.get(), Type(type), tile, active);
    }

    // Every word of both storeys' layers, to compare before and after.
    std::vector<uint32_t> Grid() const
    {
        std::vector<uint32_t> words;
        for (int32_t storey = 0; storey < 2; ++storey)
            for (int32_t z = 0; z < kLotTiles; ++z)
                for (int32_t x = 0; x < kLotTiles; ++x)
                    words.push_back(At(x, z, storey));
        return words;
    }

    HouseScene m_Objects;
    HouseSceneBuildMode m_BuildMode;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;

private:
    // Object types of the kinds the shipped content lacks, loaded once per
    // process and added to the shipped ones.
    bool LoadTypes()
    {
        static const std::string s_Folder = [] {
            const std::string folder = zt::MakeTempDir("house-scene-types");
            zt::WriteFile(folder + "/objects.sb", BuildTypes());
            return folder;
        }();
        static const std::shared_ptr<PosixFileSystem> s_Files = std::make_shared<PosixFileSystem>();
        VFS::GetVFS()->Mount(s_Files, CString(s_Folder.c_str()), "/house_scene_types");
        return m_Factory->GetObjectsDatabase().Reload(CString("/house_scene_types/objects.sb")) &&
               m_Factory->GetObjectType(Symbol("OBJECT_CHAIR_WOOD")) != nullptr;
    }

    static std::string BuildTypes()
    {
        DefinitionsDatabaseBuilder types;
        types.DeclareEnum("ObjectFlags", {"Object", "Selectable", "BuildSelectable", "BuildWall", "WallFadable",
                                          "ObjectZeb", "BuildBenchtopCreate", "BuildBenchtop",
                                          "BuildBenchtopOptional"});
        types.DeclareEnum("FootprintFlags", {"Static", "None", "NoFootprint", "GhostFootprint", "Ghost1Tile"});
        types.DeclareEnum("BuyCategory", {"Kitchen"});
        types.DeclareEnum("BuyCategoryExt", {"Floors"});
        types.DeclareEnum("RepositionFlags", {"OffsetOrigin"});
        const auto add = [&types](const char* id, const char* supertype, std::initializer_list<const char*> flags,
                                  std::initializer_list<const char*> footprint, int size = 1) {
            serialization::Object entry = types.Add();
            entry.Set("typeid", Symbol(id));
            if (supertype)
                entry.Set("supertype", Symbol(supertype));
            entry.Set<int32_t>("flags", types.Bits("ObjectFlags", flags));
            entry.Set<int32_t>("footprint_flags", types.Bits("FootprintFlags", footprint));
            entry.Set<int32_t>("footprint_width", size);
            entry.Set<int32_t>("footprint_height", size);
            return entry;
        };
        const auto extra = [&types](serialization::Object entry, const char* key, const char* value) {
            serialization::Object data = types.GetDatabase().CreateObject();
            data.Set(key, Symbol(value));
            entry.Set("extra", data);
        };
        const std::initializer_list<const char*> selectable = {"Object", "Selectable", "BuildSelectable"};
        add("OBJECT_HOUSETEST_TABLE", nullptr, selectable, {});
        // Ghost footprints: on the floor, and hung on a wall or fading with it.
        add("OBJECT_HOUSETEST_RUG", nullptr, selectable, {"GhostFootprint"});
        add("OBJECT_HOUSETEST_SHELF", nullptr, {"Object", "BuildWall"}, {"GhostFootprint"});
        add("OBJECT_HOUSETEST_BLIND", nullptr, {"Object", "WallFadable"}, {"GhostFootprint"});
        // 3 x 3 objects whose outer ring is ghost tiles.
        add("OBJECT_HOUSETEST_FRAME", nullptr, selectable, {"Ghost1Tile"}, 3);
        extra(add("OBJECT_HOUSETEST_LAMP", nullptr, selectable, {"Ghost1Tile"}, 3), "placeable_over",
              "OBJECT_HOUSETEST_TABLE");
        extra(add("OBJECT_HOUSETEST_CANOPY", nullptr, selectable, {"Ghost1Tile"}, 3), "placeable_under",
              "OBJECT_HOUSETEST_RUG");
        // Benchtops: a counter supplies them; a kettle may stand on one or on
        // the floor, a plate only on one.
        add("OBJECT_HOUSETEST_COUNTER", nullptr, {"Object", "Selectable", "BuildSelectable", "BuildBenchtopCreate"},
            {});
        add("OBJECT_HOUSETEST_COUNTER_WIDE", nullptr,
            {"Object", "Selectable", "BuildSelectable", "BuildBenchtopCreate"}, {}, 2);
        add("OBJECT_HOUSETEST_KETTLE", nullptr,
            {"Object", "Selectable", "BuildSelectable", "BuildBenchtop", "BuildBenchtopOptional"}, {});
        add("OBJECT_HOUSETEST_PLATE", nullptr, {"Object", "Selectable", "BuildBenchtop"}, {});
        // People and the objects that hold them.
        add("OBJECT_ABSTRACT_COT", nullptr, {"Object", "Selectable", "BuildBenchtopCreate"}, {}).Set("abstract",
                                                                                                    true);
        add("OBJECT_HOUSETEST_COT", "OBJECT_ABSTRACT_COT", {"Object", "Selectable", "BuildBenchtopCreate"}, {});
        add("OBJECT_HOUSETEST_INFANT", "OBJECT_INFANT", {"ObjectZeb", "Selectable", "BuildBenchtop"},
            {"NoFootprint"});
        add("OBJECT_ABSTRACT_CHILD", "OBJECT_ABSTRACT_ZEB", {"ObjectZeb", "Selectable"}, {"GhostFootprint"})
            .Set("abstract", true);
        add("OBJECT_HOUSETEST_TODDLER", "OBJECT_ABSTRACT_CHILD", {"ObjectZeb", "Selectable"}, {"GhostFootprint"});
        // People without a footprint: only the scene's people test finds them.
        add("OBJECT_HOUSETEST_ADULT", "OBJECT_ABSTRACT_ZEB", {"ObjectZeb", "Selectable"}, {"NoFootprint"});
        add("OBJECT_POOL_CLEANER", "OBJECT_ABSTRACT_ZEB", {"ObjectZeb", "Object"}, {"NoFootprint"});
        add("OBJECT_PEE_CLEANER_STATION", nullptr, selectable, {});
        // Kinds the house does not create, or drops from its record.
        add("OBJECT_ABSTRACT_CAR", nullptr, {"Object"}, {}).Set("abstract", true);
        add("OBJECT_HOUSETEST_CAR", "OBJECT_ABSTRACT_CAR", {"Object"}, {});
        add("OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", nullptr, {"Object"}, {}).Set("abstract", true);
        add("OBJECT_HOUSETEST_CAT", "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", {"Object"}, {});
        // The lot's exits and the visitors' start marker.
        add("OBJECT_TOWN", nullptr, {"Object"}, {"NoFootprint"});
        add("OBJECT_STARTPOS_VISITOR", nullptr, {"Object"}, {"NoFootprint"});
        return types.Image("object_types", 1);
    }

    IBuildMode* m_BuildModeBefore = nullptr;
};

} // namespace qf::app::test
