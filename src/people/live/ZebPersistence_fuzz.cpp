// Bytes as a save database whose root object is one person's record: its
// saved state is validated, restored into a person on a small open lot, read
// as a person outside the scene, and written again; then the restored person
// lives a game tick with its buffs, offers its context menu to a second
// person and is offered that person's, and the record's queue is carried on
// as a person away at work. Actions, buffs and object types are a small set
// made here, so the run needs no published content.
#include "people/live/ZebObject.h"

#include "definitions/ActionFactory.h"
#include "definitions/IObjectFactory.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "definitions/StoredEnumTestSupport.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "people/ModifierData.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"
#include "savegame/BuffFactory.h"
#include "savegame/BuffKeeper.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "savegame/StoredModifier.h"
#include "savegame/ZebRecord.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace {

using qf::app::MapObject;
using qf::app::Symbol;

volatile size_t g_ZebPersistenceSink;

constexpr int32_t kZebPersistenceGridTiles = 16;
// A fixed clock: a run replays the same way every time.
constexpr int64_t kZebPersistenceNowUTC = 1700000000;
constexpr int kZebPersistenceTickMS = 1000;
// The second person, whom a saved relationship or action may name.
constexpr const char* kZebPersistenceOtherID = "zeb_fuzz_other";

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
    qf::app::IZebObject* GetZeb(const Symbol& id) const override
    {
        for (qf::app::IZebObject* person : m_People)
            if (person->ToZebObject()->GetID() == id)
                return person;
        return nullptr;
    }
    std::vector<qf::app::IZebObject*> GetActiveZebObjects() const override { return m_People; }
    void CompleteEvent(const Symbol& event, qf::app::ZebObject* zeb) override
    {
        if (zeb)
            zeb->CompleteEvent(event);
    }

    qf::app::ZebWorld* m_World = nullptr;
    std::map<int32_t, MapObject*> m_BySaveID;
    std::vector<qf::app::IZebObject*> m_People;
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
        // Going to work has the phases the person away at work runs.
        const bool work = Symbol(id) == Symbol("ACTION_GOTOWORK");
        for (const char* phase : {work ? "PHASE_GOTO" : "PHASE_TEST_A", work ? "PHASE_WORK" : "PHASE_TEST_B"})
            qf::app::test::AppendObject(phases).Set("phaseid", Symbol(phase));
    }
    if (!factory.ApplyDatabase(database))
        return false;
    qf::app::ActionFactory::m_Instance = &factory;
    return true;
}

// The adult person kind that the buffs and the context menu know.
struct ZebPersistencePersonTypes {
    qf::app::test::FakeObjectType m_Abstract{Symbol("OBJECT_ABSTRACT_ZEB"), nullptr};
    qf::app::test::FakeObjectType m_Adult{Symbol("OBJECT_ADULT_ZEB"), &m_Abstract};
};

qf::serialization::Object ZebPersistenceCondition(qf::serialization::Database& database, const char* kind,
                                                  const char* key, const char* value, float level)
{
    qf::serialization::Struct definition = database.GetStruct(kind);
    if (!definition.IsValid()) {
        definition = database.CreateStruct(kind);
        definition.AddField(key, qf::serialization::FieldType(qf::serialization::TYPE_SYMBOL, 0));
        definition.AddField("level", qf::serialization::FieldType(qf::serialization::TYPE_FLOAT, 0));
    }
    qf::serialization::Object condition = database.CreateObject(definition);
    condition.Set(key, Symbol(value));
    condition.Set<float>("level", level);
    return condition;
}

void ZebPersistenceAddCondition(qf::serialization::Object buff, const char* list, qf::serialization::Object condition)
{
    qf::serialization::Array array = qf::app::test::ObjectArray(buff, list);
    const int index = array.Size();
    array.Resize(index + 1);
    array.Set(index, condition);
}

// Buffs that reach each path of the tick: an event start restarted when
// met again, a need start with an immediate change, a timeout chain into a
// buff that must time out with its event, exclusions, and the custom
// effects of platinum, stink and passing out. Saved buffs may name any of
// them, or none.
bool ZebPersistenceInstallBuffs(qf::app::BuffFactory& factory)
{
    auto database = std::make_shared<qf::serialization::Database>();
    const qf::serialization::Enum flagsStored = qf::app::test::AddStoredEnum(
        *database, "BuffFlag", {"Positive", "MustTimeout", "Event", "ChainTarget"});
    qf::app::test::AddStoredEnum(*database, "EventType",
                                 {"SkillIncrease", "SkillDecrease", "Relationship", "MotiveIncrease",
                                  "MotiveDecrease", "Price", "Arbitrary"});
    const qf::serialization::BoundEnumLayout flags(factory.GetFlagLayout(), flagsStored);
    const qf::serialization::BoundEnumLayout events(
        qf::app::MakeModifierEventLayout({qf::app::ModifierData::MotiveIncrease, qf::app::ModifierData::MotiveDecrease,
                                          qf::app::ModifierData::Arbitrary}),
        database->GetEnum("EventType"));
    struct BuffRow {
        const char* m_ID;
        int32_t m_Timeout;
        std::initializer_list<const char*> m_Flags;
        const char* m_Chain;
        const char* m_StartEvent;
        const char* m_StartMotive;
        const char* m_EndEvent;
        const char* m_Excludes;
    };
    const BuffRow rows[] = {
        {"BUFF_BUZZED", 300, {"Positive"}, "BUFF_CRASHED", "EVENT_DRINKCOFFEE", nullptr, nullptr, nullptr},
        {"BUFF_CRASHED", 1, {"MustTimeout", "ChainTarget", "Event"}, "BUFF_PASSEDOUT", nullptr, nullptr, nullptr,
         nullptr},
        {"BUFF_PASSEDOUT", 1, {"MustTimeout", "ChainTarget", "Event"}, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"BUFF_HUNGRY", 900, {}, nullptr, nullptr, "MOTIVE_HUNGER", "EVENT_EAT", nullptr},
        {"BUFF_FOUL", 600, {}, nullptr, nullptr, "MOTIVE_HYGIENE", "EVENT_SHOWER", nullptr},
        {"BUFF_PLATINUM", 3600, {"Positive"}, nullptr, "EVENT_COMPLETE_LIFETIMEWISH", nullptr, nullptr,
         "BUFF_FOUL"},
    };
    for (const BuffRow& row : rows) {
        qf::serialization::Object buff = database->CreateObject();
        buff.Set("buffid", Symbol(row.m_ID));
        buff.Set("zebtypeid", Symbol("OBJECT_ADULT_ZEB"));
        buff.Set<int32_t>("timeout", row.m_Timeout);
        buff.Set<int32_t>("flags", qf::app::test::StoredBits(flagsStored, row.m_Flags));
        buff.Set("timeoutChain", Symbol(row.m_Chain ? row.m_Chain : ""));
        if (row.m_StartEvent)
            ZebPersistenceAddCondition(buff, "startConditions",
                                       ZebPersistenceCondition(*database, "Event", "eventid", row.m_StartEvent, 0.0f));
        if (row.m_StartMotive) {
            ZebPersistenceAddCondition(
                buff, "startConditions",
                ZebPersistenceCondition(*database, "Motive", "motiveid", row.m_StartMotive, -0.3f));
            qf::serialization::Object effect = qf::app::test::AppendObject(qf::app::test::ObjectArray(buff, "effects"));
            effect.Set<int32_t>("event", database->GetEnum("EventType").GetValue("Arbitrary"));
            effect.Set("modifier", Symbol(row.m_StartMotive));
            effect.Set<float>("value", -0.1f);
        }
        if (row.m_EndEvent)
            ZebPersistenceAddCondition(buff, "endConditions",
                                       ZebPersistenceCondition(*database, "Event", "eventid", row.m_EndEvent, 0.0f));
        if (row.m_Excludes) {
            qf::serialization::Array excludes =
                buff.GetOrCreateArray("excludes", qf::serialization::FieldType(qf::serialization::TYPE_SYMBOL, 0), 1);
            excludes.Set(0, Symbol(row.m_Excludes));
        }
        factory.AddBuff(flags, events, buff);
    }
    qf::app::BuffFactory::m_Instance = &factory;
    return factory.GetBuff(Symbol("BUFF_PLATINUM")) != nullptr;
}

// The second person: a record of its own with no saved state, active on the
// lot beside the restored one.
qf::Ref<qf::app::ZebObject> ZebPersistenceMakeOther(ZebPersistenceScene& scene, const qf::app::IObjectType& type)
{
    auto database = std::make_shared<qf::serialization::Database>();
    qf::serialization::Object zeb = database->GetRoot();
    zeb.Set("zebid", Symbol(kZebPersistenceOtherID));
    zeb.Set("objectType", Symbol("OBJECT_ADULT"));
    for (const char* key : {"motives", "buffs", "relationships", "traits"})
        qf::app::test::ObjectArray(zeb, key);
    auto record = std::make_shared<qf::app::ZebRecord>(nullptr, database, zeb);
    qf::Ref<qf::app::ZebObject> other = new qf::app::ZebObject(&scene, record);
    other->Init(Symbol(kZebPersistenceOtherID), Symbol("OBJECT_ADULT"));
    other->SetObjectType(&type);
    other->SetPos(qf::app::TileToWorld(qf::app::Tile(8, 8, 0)));
    other->m_Active = true;
    return other;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static qf::app::ActionFactory s_Actions;
    static ZebPersistenceTypes s_Types;
    static ZebPersistencePersonTypes s_PersonTypes;
    static qf::app::BuffFactory s_Buffs;
    static const bool s_Ready = ZebPersistenceInstallActions(s_Actions) && ZebPersistenceInstallBuffs(s_Buffs);
    // A run whose set-up failed would exercise nothing while seeming to pass.
    if (!s_Ready)
        std::abort();
    if (size == 0)
        return 0;
    qf::app::Time::Get().SetFixedNowUTC(kZebPersistenceNowUTC);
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
            object->SetPos(qf::app::TileToWorld(qf::app::Tile(saveId * 3, 4, 0)));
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

        // A game tick with the buffs, as an adult beside a second person.
        person->SetObjectType(&s_PersonTypes.m_Adult);
        qf::Ref<qf::app::ZebObject> other = ZebPersistenceMakeOther(scene, s_PersonTypes.m_Adult);
        scene.m_People = {person.get(), other.get()};
        person->CompleteEvent(Symbol("EVENT_DRINKCOFFEE"));
        person->UpdateGameTick(kZebPersistenceTickMS);
        sink += size_t(record->GetBuffKeeper().GetArray().Size());

        // Each one's context menu for the other.
        sink += size_t(person->CreateContextMenu(other.get(), false));
        sink += size_t(other->CreateContextMenu(person.get(), false));

        // The saved queue carried on by the person while away at work, with
        // the phases' own set-up.
        qf::Ref<qf::app::ZebObject> worker = new qf::app::ZebObject(&scene, record);
        worker->Init(Symbol("zeb_fuzz"), Symbol("OBJECT_ADULT"));
        worker->SetObjectType(&s_PersonTypes.m_Adult);
        qf::app::ZebObject::InstallPhaseSetup(nullptr);
        worker->ProcessActionsOnInactiveZeb();
        sink += worker->GetActionQueue().size();

        scene.m_People.clear();
        worker->ClearActionQueue();
        other->ClearActionQueue();
        person->ReleaseOccupiedObjects();
        qf::app::IPlacedObjectScene::SetCurrent(before);
    }
    qf::app::ZebObject::InstallPhaseSetup(nullptr);
    g_ZebPersistenceSink = sink;
    return 0;
}
