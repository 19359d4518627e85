// Bytes as a save database whose root object is one person's record: its
// saved state is validated, restored into a person on a small open lot, read
// as a person outside the scene, and written again. Actions and object types
// are a small set made here, so the run needs no published content.
#include "people/live/ZebObject.h"

#include "definitions/ActionFactory.h"
#include "definitions/IObjectFactory.h"
#include "definitions/StoredEnumTestSupport.h"
#include "game/ISceneGame.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "savegame/ZebRecord.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldgrid/ZebWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

using qf::app::MapObject;
using qf::app::Symbol;

volatile size_t g_ZebPersistenceSink;

constexpr int32_t kZebPersistenceGridTiles = 16;

// The types a save may name: one seat and one thing to hold.
class ZebPersistenceTypes final : public qf::app::IObjectFactory {
public:
    ZebPersistenceTypes()
    {
        m_Type.m_FootprintWidth = 1;
        m_Type.m_FootprintHeight = 1;
        m_Type.m_InterestPoints.push_back({0, 1, 0, Symbol(), 180});
        m_Type.m_InterestPoints.push_back({0, -1, 0, Symbol(), 0});
        m_Type.m_OccupiedCount = 2;
        qf::app::RegisterObjectFactory(this);
    }
    const qf::app::IObjectType* GetObjectType(const Symbol& type) const override
    {
        return type == Symbol("OBJECT_TEST_CHAIR") || type == Symbol("OBJECT_ADULT") ? &m_Type : nullptr;
    }
    qf::app::ObjectType m_Type;
};

// A scene that knows its people and objects by save identifiers 1 to 4.
class ZebPersistenceScene final : public qf::app::ISceneGame, public qf::app::IPlacedObjectScene {
public:
    void OnTownValueRewardReceived(int, const qf::app::TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const qf::app::Tile&, int32_t, Symbol, qf::app::ObjectRecord,
                                       bool) override
    {
        return nullptr;
    }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    qf::app::ZebWorld* GetZebWorld() const override { return m_World; }
    MapObject* FindObjectBySaveID(int32_t saveId, bool) const override
    {
        const auto found = m_BySaveID.find(saveId);
        return found == m_BySaveID.end() ? nullptr : found->second;
    }
    MapObject* FindRandomObjectByType(const Symbol& type) override
    {
        for (const auto& [id, object] : m_BySaveID)
            if (object->GetType() == type)
                return object;
        return nullptr;
    }

    qf::app::ZebWorld* m_World = nullptr;
    std::map<int32_t, MapObject*> m_BySaveID;
};

bool ZebPersistenceInstallActions(qf::app::ActionFactory& factory)
{
    auto database = std::make_shared<qf::serialization::Database>();
    const qf::serialization::Enum flags = qf::app::test::AddStoredEnum(*database, "ActionFlag", {"Idle"});
    qf::serialization::Array entries = qf::app::test::ObjectArray(database->GetRoot(), "actions");
    for (const char* id : {"ACTION_IDLE", "ACTION_TEST_THREE", "ACTION_GOTOWORK"}) {
        qf::serialization::Object entry = qf::app::test::AppendObject(entries);
        entry.Set("actionid", id);
        entry.Set("flags", qf::app::test::StoredBits(flags, {}));
        qf::serialization::Array phases = qf::app::test::ObjectArray(entry, "phases");
        for (const char* phase : {"PHASE_TEST_A", "PHASE_TEST_B"})
            qf::app::test::AppendObject(phases).Set("phaseid", Symbol(phase));
    }
    if (!factory.ApplyDatabase(database))
        return false;
    qf::app::ActionFactory::m_Instance = &factory;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qf::app::ActionFactory s_Actions;
    static ZebPersistenceTypes s_Types;
    static const bool s_Ready = ZebPersistenceInstallActions(s_Actions);
    // A run whose set-up failed would exercise nothing while seeming to pass.
    if (!s_Ready)
        std::abort();
    if (size == 0)
        return 0;
    // The phases of the made-up actions keep running.
    qf::app::ZebObject::InstallPhaseSetup([](qf::app::ZebObject&, const qf::app::Phase&) {});

    auto database = std::make_shared<qf::serialization::Database>();
    qf::MemoryBuffer buffer(data, size);
    qf::MemoryBufferStream stream(buffer);
    if (!database->Load(stream, qf::serialization::Database::kLoadCopy))
        return 0;

    size_t sink = 0;
    {
        qf::app::ZebWorld world;
        world.SetAttributeLayer(0, kZebPersistenceGridTiles, kZebPersistenceGridTiles);
        ZebPersistenceScene scene;
        scene.m_World = &world;
        qf::app::IPlacedObjectScene* before = qf::app::IPlacedObjectScene::GetCurrent();
        qf::app::IPlacedObjectScene::SetCurrent(&scene);

        std::vector<qf::Ref<MapObject>> objects;
        for (int32_t saveId = 1; saveId <= 4; ++saveId) {
            qf::Ref<MapObject> object(new MapObject(Symbol("OBJECT_TEST_CHAIR"), Symbol()));
            object->SetObjectType(&s_Types.m_Type);
            object->SetPos(qf::app::ZebWorld::TileToWorld(qf::app::Tile(saveId * 3, 4, 0)));
            scene.m_BySaveID[saveId] = object.get();
            objects.push_back(object);
        }

        auto record = std::make_shared<qf::app::ZebRecord>(nullptr, database, database->GetRoot());
        qf::Ref<qf::app::ZebObject> person = new qf::app::ZebObject(&scene, record);
        if (record->GetObjectRecordObject().IsValid())
            person->SetRecord(qf::app::ObjectRecord(record->GetObjectRecordObject()));
        person->Init(Symbol("zeb_fuzz"), Symbol("OBJECT_ADULT"));
        person->m_Active = true;
        const qf::serialization::Object save = record->GetZebPersistence();
        sink += person->ValidateSerialisation(save) ? 1 : 0;
        person->Deserialize();
        sink += person->GetActionQueue().size() + person->GetOccupiedObjects().size();

        qf::Ref<qf::app::ZebObject> away = new qf::app::ZebObject(&scene, record);
        away->DeserializeActions(save, true);
        sink += away->GetActionQueue().size();

        person->Serialize(true);
        sink += person->IsPersistenceMarkedValid() ? 1 : 0;
        person->ReleaseOccupiedObjects();
        qf::app::IPlacedObjectScene::SetCurrent(before);
    }
    qf::app::ZebObject::InstallPhaseSetup(nullptr);
    g_ZebPersistenceSink = sink;
    return 0;
}
