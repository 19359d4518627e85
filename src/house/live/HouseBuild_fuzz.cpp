// Bytes as a save's house record: a database image whose root object is the
// house. The house is built from it in a bare grid whose storeys are laid
// out from the record's own count, as the game lays out a lot's, every
// storey of the house refreshed,
// a small table of objects offered to its placement rules, the camera moved
// once and the house drawn into a render list. An image behind one more byte
// (bytes that do not load as they stand) is read after it, and that byte
// builds the record's town-map exterior too when odd: placed and turned by
// it, tinted, scrolled, shown and taken away again. The object types and
// surfaces are a small set made here, so the run needs no published content.
#include "house/live/House.h"
#include "house/live/HouseExternalMesh.h"

#include "FuzzFolder.h"
#include "game/ISceneGame.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SurfaceData.h"
#include "symbols/UpdatableDatabase.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldgrid/Tile.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::MapObject;
using qf::app::Symbol;

volatile size_t g_HouseBuildSink;

// The lot's ground: 48 x 48 tiles around tile (0, 0), wider than any lot
// the records may name, so that damage shows as refusals.
constexpr int32_t kHouseBuildGridTiles = 48;

// Object types of each kind the house's rules touch.
void HouseBuildWriteTypes(const std::string& path)
{
    qf::app::test::DefinitionsDatabaseBuilder types;
    types.DeclareEnum("ObjectFlags", {"Object", "Selectable", "BuildSelectable", "BuildWall", "WallFadable"});
    types.DeclareEnum("FootprintFlags", {"Static", "None"});
    types.DeclareEnum("BuyCategory", {"Kitchen"});
    types.DeclareEnum("BuyCategoryExt", {"Floors"});
    types.DeclareEnum("RepositionFlags", {"OffsetOrigin"});
    types.AddObjectType("OBJECT_ABSTRACT_OBJECT", nullptr, {"Object"}, 1, 1);
    types.AddObjectType("OBJECT_ABSTRACT_DOOR", "OBJECT_ABSTRACT_OBJECT", {"Object", "BuildWall"}, 1, 1);
    types.AddObjectType("OBJECT_DOOR", "OBJECT_ABSTRACT_DOOR", {"Object", "BuildWall", "BuildSelectable"}, 1, 1);
    types.AddObjectType("OBJECT_ABSTRACT_WINDOW", "OBJECT_ABSTRACT_OBJECT", {"Object", "WallFadable"}, 1, 1);
    types.AddObjectType("OBJECT_WINDOW", "OBJECT_ABSTRACT_WINDOW", {"Object", "WallFadable", "BuildSelectable"}, 1, 1);
    types.AddObjectType("OBJECT_ABSTRACT_STAIRS", "OBJECT_ABSTRACT_OBJECT", {"Object"}, 1, 1);
    types.AddObjectType("OBJECT_STAIRS", "OBJECT_ABSTRACT_STAIRS", {"Object", "BuildSelectable"}, 1, 3);
    types.AddObjectType("OBJECT_CHAIR", "OBJECT_ABSTRACT_OBJECT", {"Object", "Selectable", "BuildSelectable"}, 1, 1);
    types.AddObjectType("OBJECT_ROAD_PATH", "OBJECT_ABSTRACT_OBJECT", {"Object"}, 1, 1);
    types.AddObjectType("OBJECT_TOWN", "OBJECT_ABSTRACT_OBJECT", {"Object"}, 1, 1);
    // A lot tree and the town map's tree it becomes.
    types.AddObjectType("OBJECT_ABSTRACT_TREE", "OBJECT_ABSTRACT_OBJECT", {"Object"}, 1, 1);
    types.AddObjectType("OBJECT_PLANT_TREE_TALLFIR", "OBJECT_ABSTRACT_TREE", {"Object", "BuildSelectable"}, 2, 2);
    types.AddObjectType("OBJECT_PLACABLE_TREE_PINE", "OBJECT_ABSTRACT_OBJECT", {"Object"}, 1, 1);
    const std::string image = types.Image("object_types", 1);
    zt::FuzzFolder::WriteFile(path, reinterpret_cast<const uint8_t*>(image.data()), image.size());
}

// A floor, a wall paper, a pool interior and paving, priced, and paving
// three tiles wide.
bool HouseBuildWriteSurfaces(const std::string& path)
{
    qf::app::test::DefinitionsDatabaseBuilder surfaces;
    surfaces.DeclareEnum("SurfaceType", {"Floor", "WallExterior", "WallInterior", "Roof", "PoolInterior",
                                         "PoolPaving", "PaverWidth", "Reserved"});
    const auto add = [&surfaces](const char* id, int32_t type, const char* texture) {
        qf::serialization::Object entry = surfaces.Add();
        entry.Set("surfaceid", Symbol(id));
        entry.Set<int32_t>("type", type);
        entry.Set("texture", qf::CString(texture));
        entry.Set<int32_t>("price_zebcoins", 10);
        return entry;
    };
    add("SURFACE_FLOOR", 0, "floor");
    add("SURFACE_WALL", 2, "wall");
    add("SURFACE_POOL", 4, "pool");
    add("SURFACE_PAVING", 5, "paving");
    add("SURFACE_PAVER_3", 6, "paver").GetOrCreateObject("extra").Set<int32_t>("width", 3);
    const std::string image = surfaces.Image("surfaces", 1);
    return zt::FuzzFolder::WriteFile(path, reinterpret_cast<const uint8_t*>(image.data()), image.size());
}

// The scene the house creates its objects through and asks about them.
class HouseBuildScene final : public qf::app::IPlacedObjectScene, public qf::app::ISceneGame {
public:
    explicit HouseBuildScene(qf::app::ZebWorld* world) : m_World(world) { qf::app::IPlacedObjectScene::SetCurrent(this); }
    ~HouseBuildScene() override { qf::app::IPlacedObjectScene::SetCurrent(nullptr); }

    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    qf::app::ZebWorld* GetZebWorld() const override { return m_World; }
    bool IsHouseMode() const override { return true; }
    uint32_t GetObjectChangeCounter() const override { return uint32_t(m_Objects.size()); }
    void VisitMapObjects(const std::function<void(MapObject&)>& visit) const override
    {
        for (const qf::Ref<MapObject>& object : m_Objects)
            visit(*object);
    }
    void FindObjectsByType(const Symbol& type, std::vector<MapObject*>& out) const override
    {
        out.clear();
        for (const qf::Ref<MapObject>& object : m_Objects)
            if (object->IsType(type))
                out.push_back(object.get());
    }
    MapObject* GetObjectAt(const qf::app::Tile& tile, bool) const override
    {
        for (const qf::Ref<MapObject>& object : m_Objects)
            if (object->ContainsTile(tile))
                return object.get();
        return nullptr;
    }
    MapObject* GetObjectAtByType(const Symbol& type, const qf::app::Tile& tile, bool) const override
    {
        for (const qf::Ref<MapObject>& object : m_Objects)
            if (object->IsType(type) && object->ContainsTile(tile))
                return object.get();
        return nullptr;
    }
    MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3& position, int32_t facing, Symbol id,
                            qf::app::ObjectRecord record, bool) override
    {
        // A damaged record may name any number of objects: the lot holds at most a few hundred.
        if (m_Objects.size() >= 512)
            return nullptr;
        const qf::app::ObjectFactory* factory = qf::app::ObjectFactory::GetInstance();
        if (!factory || !factory->GetObjectType(type))
            return nullptr;
        qf::Ref<MapObject> object(new MapObject(type, Symbol()));
        if (record.IsValid())
            object->SetRecord(record);
        object->Init(type, position, facing, id);
        m_Objects.push_back(object);
        return object.get();
    }

    void OnTownValueRewardReceived(int, const qf::app::TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol& type, const qf::app::Tile& tile, int32_t facing, Symbol id,
                                       qf::app::ObjectRecord record, bool applyFootprint) override
    {
        return CreateObject(type, qf::app::TileToWorld(tile), facing, id, record, applyFootprint);
    }

    qf::app::ZebWorld* m_World;
    std::vector<qf::Ref<MapObject>> m_Objects;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zt::FuzzFolder s_Folder("housebuild");
    static std::unique_ptr<qf::app::ObjectFactory> s_Factory;
    static std::unique_ptr<qf::app::SurfaceData> s_Surfaces;
    static const bool s_Ready = [] {
        HouseBuildWriteTypes(s_Folder.GetRoot() + "/types.sb");
        if (!HouseBuildWriteSurfaces(s_Folder.GetRoot() + "/surfaces.sb"))
            return false;
        // The definitions read their files through the engine's file system.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(s_Folder.GetRoot().c_str()),
                                 "/housebuild");
        s_Factory = std::make_unique<qf::app::ObjectFactory>();
        if (!s_Factory->GetObjectsDatabase().Reload(qf::CString("/housebuild/types.sb")))
            return false;
        s_Surfaces = std::make_unique<qf::app::SurfaceData>();
        s_Surfaces->AddDatabase(qf::CString("/housebuild/surfaces.sb"));
        return s_Surfaces->GetSurface(Symbol("SURFACE_FLOOR")) != nullptr;
    }();
    // A run whose set-up failed would exercise nothing while seeming to pass.
    if (!s_Ready)
        std::abort();
    if (size == 0)
        return 0;

    auto records = std::make_unique<qf::serialization::Database>();
    uint8_t flags = 0;
    {
        qf::MemoryBuffer buffer(data, size);
        qf::MemoryBufferStream stream(buffer);
        if (!records->Load(stream, qf::serialization::Database::kLoadCopy)) {
            if (size < 2)
                return 0;
            qf::MemoryBuffer behind(data + 1, size - 1);
            qf::MemoryBufferStream rest(behind);
            records = std::make_unique<qf::serialization::Database>();
            if (!records->Load(rest, qf::serialization::Database::kLoadCopy))
                return 0;
            flags = data[0];
        }
    }
    const auto record = std::make_shared<qf::app::HouseRecord>(records->GetRoot());

    size_t sink = 0;
    {
        qf::app::ZebWorld world;
        world.SetAttributeLayer(0, kHouseBuildGridTiles, kHouseBuildGridTiles);
        // Any count the record holds, up to the largest: the world and the
        // house keep it to what a house has, so a run never stalls on it.
        world.PrepareUpperAttributeLayers(record->GetFloors(), true);
        HouseBuildScene scene(&world);
        auto house = std::make_shared<qf::app::House>(record, &world);
        house->SetScene(&scene);
        world.SetHouse(house);
        house->Create(nullptr);
        // Refreshed: the ground, the first storey, the house's top one (by
        // its own count now) and one beyond it. Each refresh rebuilds the
        // whole house, so refreshing every storey of a tall one would cost
        // its count squared and slow the run to a crawl.
        const int32_t floors = std::min(record->GetFloors(), qf::app::kMaxStoreys);
        for (int32_t storey : {0, 1, floors - 1, floors})
            house->RefreshGeometryAndAttributes(qf::app::House::kRefreshRooms | qf::app::House::kRefreshPools, storey);
        house->DoRefreshWallGeometry();
        static const char* const kOffered[] = {"OBJECT_CHAIR", "OBJECT_DOOR", "OBJECT_WINDOW", "OBJECT_STAIRS"};
        int index = 0;
        for (const char* type : kOffered) {
            const qf::app::Tile tile(index, index + 1, 0);
            MapObject* object = scene.CreateObjectOnWorldTile(Symbol(type), tile, index % 4, Symbol(), {}, false);
            if (object)
                sink += house->AddObject(object) ? 1 : 0;
            ++index;
        }
        house->UpdateCameraPos(0.0f, 0.0f, 0.0f, 0.0f, 16);
        ::m3g::RenderNodeList list;
        house->OnRender(list);
        sink += list.size() + house->GetWalls().size() + house->GetCorners().size();
        world.SetHouse(nullptr);
        if (flags & 1) {
            // Anywhere on the map, turned by any quarter or none.
            record->SetTownX(int(int8_t(data[size / 2])) * 32);
            record->SetTownZ(int(int8_t(data[size - 1])) * 32);
            record->SetTownRot(90 * int(flags >> 1));
            qf::app::MeshBatcher& batcher = world.GetMeshBatcher();
            qf::app::HouseExternalMesh exterior(record, &batcher);
            exterior.ApplyDayNightTint(0xFF808080u, &batcher);
            qf::app::HouseExternalMesh::UpdateWaterScroll(int(size), batcher);
            exterior.SetVisible(true, false);
            sink += exterior.GetRoofMeshes().size() + exterior.GetWallMeshes().size() + exterior.GetTrees().size();
            exterior.HideMeshes(&batcher);
        }
    }
    g_HouseBuildSink = sink;
    return 0;
}
