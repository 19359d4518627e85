// Bytes as a scene file that a download could bring: after one flag byte
// (bit 0: the town scene, else a house's lot scene), the rest is the scene
// file. The world prepares the lot or the town map over it, runs 60 frames of
// updates and walks what it would draw, then unloads.
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/model/ModelTestSupport.h"
#include "world/live/ZebWorld.h"

#include "FuzzFolder.h"

#include "house/live/House.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/World.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/HouseRecord.h"
#include "savegame/LocationData.h"
#include "world/model/AnimPlayer3D.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using qf::app::MapObject;
using qf::app::Symbol;

// Storing each run's total in a volatile makes the counts an observable result, so the compiler
// cannot drop the tree walks that produce them.
volatile int g_WorldPrepareSink;

// Makes plain placed objects for whatever the scene's locators and lights
// ask for, and drops them with the location.
class WorldPrepareFuzzScene final : public qf::app::IPlacedObjectScene {
public:
    // A scene registers itself as the current one for as long as it lives, so it has to be built
    // before the world is prepared. The destructor sets null, and two of these must not overlap,
    // since the first to go would unregister the other.
    WorldPrepareFuzzScene() { SetCurrent(this); }
    ~WorldPrepareFuzzScene() { SetCurrent(nullptr); }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3& position, int32_t facing, Symbol id,
                            qf::app::ObjectRecord record, bool) override
    {
        // The caller gets a plain pointer; the reference stored in m_Objects keeps the object
        // alive after this local one goes.
        qf::Ref<MapObject> object(new MapObject(type, Symbol()));
        if (record.IsValid())
            object->SetRecord(record);
        object->Init(type, position, facing, id);
        m_Objects.push_back(object);
        return object.get();
    }
    std::vector<qf::Ref<MapObject>> m_Objects;
};

// The town's location, naming the fuzzed file as its scene.
bool WorldPrepareWriteLocations(const std::string& path)
{
    qf::serialization::Database database;
    qf::serialization::Object location = database.CreateObject();
    location.Set("locationid", Symbol("LOCATION_BRIARCOMBE"));
    // This path, taken from the mounted root, leads to the same file that each input overwrites.
    location.Set("townmapSceneId", qf::CString("models/fuzzed_scene.m3g"));
    location.Set<int32_t>("fogDistStart", 800);
    location.Set<int32_t>("fogDistEnd", 1500);
    qf::serialization::Array locations = database.GetRoot().GetOrCreateArray(
        "locations", qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), 1);
    locations.Set(0, location);
    // The path lies under the mount point, so the mount and its data directory must exist before
    // this call.
    return database.Save(qf::CString(path.c_str()));
}

// Counts what the frame would draw: every node below the world.
int WorldPrepareWalk(const ::m3g::Node* node, int depth)
{
    // The world is at depth 0, so nodes down to depth 256 count and deeper ones are cut off, which
    // bounds the recursion. A null node counts 0.
    if (!node || depth > 256)
        return 0;
    int count = 1;
    // A node that is no group counts 1; a group holding two such nodes gives 1 + 1 + 1 = 3.
    if (const ::m3g::Group* group = node->AsGroup()) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            count += WorldPrepareWalk(group->GetChild(i), depth + 1);
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zt::FuzzFolder s_Folder("worldprepare");
    // Runs once per process, on the first input. The directories come first, then the mount, then
    // the file written through it; s_Locations, built further down, names that file. If the write
    // fails, every input returns early.
    static const bool s_Mounted = [] {
        std::filesystem::create_directories(s_Folder.GetRoot() + "/models");
        std::filesystem::create_directories(s_Folder.GetRoot() + "/data");
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(s_Folder.GetRoot().c_str()),
                                 "/published");
        return WorldPrepareWriteLocations("/published/data/locations.sb");
    }();
    static qf::m3g::ObjectCache s_Cache;
    // Holds a pointer to s_Cache, so the cache is declared first and, as statics go in reverse
    // order, destroyed later.
    static qf::app::test::CacheApplication s_Application(&s_Cache);
    static qf::app::LocationData s_Locations("/published/data/locations.sb");
    // The empty input has to leave here, because the flag is read from data[0] and the scene
    // length is size - 1.
    if (!s_Mounted || size == 0)
        return 0;
    qf::app::LocationData::m_Instance = &s_Locations;
    // Only bit 0 counts: 0x03 picks the town and 0x02 the house.
    const bool town = (data[0] & 1) != 0;
    // An input of one byte gives an empty scene file.
    if (!zt::FuzzFolder::WriteFile(s_Folder.GetRoot() + "/models/fuzzed_scene.m3g", data + 1, size - 1))
        return 0;
    // Each input is a new file under the same name.
    s_Cache.ClearObjects();

    qf::serialization::Database records;
    qf::serialization::Object houseObject = records.CreateObject();
    houseObject.Set("houseid", Symbol("HOUSE_FUZZ"));
    houseObject.Set("mesh", qf::CString("fuzzed_scene.m3g"));
    qf::serialization::Object extra = records.CreateObject();
    // The lot is fixed at 18 by 18 with one floor, so between inputs only the scene bytes and the
    // flag vary.
    extra.Set<int32_t>("lot_width", 18);
    extra.Set<int32_t>("lot_height", 18);
    extra.Set<int32_t>("floors", 1);
    houseObject.Set("extra", extra);
    const auto record = std::make_shared<qf::app::HouseRecord>(houseObject);

    int sink = 0;
    {
        // Declared before the world, so the world is destroyed first, while the current scene and
        // its objects still exist.
        WorldPrepareFuzzScene scene;
        qf::app::ZebWorld world;
        // Added in both modes; the symbol must match the one given to PrepareWorldHouse below.
        world.AddTownHouse({Symbol("HOUSE_FUZZ"), Symbol(), nullptr,
                            std::make_shared<qf::app::House>(record, &world)});
        if (town)
            world.PrepareWorldMacromap(false, false);
        else
            world.PrepareWorldHouse(Symbol("HOUSE_FUZZ"));
        // The 60 steps of 16 advance the world by 960 in total.
        for (int frame = 0; frame < 60; ++frame) {
            world.Update(16);
            world.UpdateDayNightTint(16);
            if (qf::app::AnimPlayer3D* ambient = world.GetAmbientAnimPlayer())
                ambient->UpdateAnim(16, false);
            // This loop walks m_Objects itself, so UpdateModel must not lead to CreateObject,
            // whose push_back could invalidate the iteration.
            for (const qf::Ref<MapObject>& object : scene.m_Objects)
                object->UpdateModel();
            sink += WorldPrepareWalk(world.GetWorld(), 0);
        }
        sink += int(scene.m_Objects.size()) + world.GetAttributeLayerCount();
        world.Unload();
        // Walks whatever tree the world still gives after unloading, so a node left dangling there
        // would be touched.
        sink += WorldPrepareWalk(world.GetWorld(), 0);
    }
    // Cleared only after the block, so the world's destructor still runs with the location data
    // set.
    qf::app::LocationData::m_Instance = nullptr;
    g_WorldPrepareSink = sink;
    return 0;
}
