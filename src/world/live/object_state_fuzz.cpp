// Bytes as a save database whose root is one placed object's record: the
// object is created from it as the scene creates objects, restored from its
// "state", run for 100 frames and 5 game ticks and saved again. The object
// types are a small set made here, one per kind the save touches, so the
// run needs no published content. A record that also holds the save's
// player data (a dancefloor's dancers live there) is read as the save game
// too, installed while the object runs.
#include "world/live/MapObject.h"

#include "FuzzFolder.h"
#include "game/IAppEngine.h"
#include "game/Time.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "symbols/UpdatableDatabase.h"
#include "world/live/ZebWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using qf::app::Symbol;

volatile uint32_t g_ObjectStateSink;

constexpr int64_t kFuzzNow = 1700000000;

// The object factory over the kinds whose save the object reads or writes.
class ObjectStateTypes {
public:
    ObjectStateTypes() : m_Folder("objectstate")
    {
        qf::app::test::DefinitionsDatabaseBuilder types;
        types.DeclareEnum("ObjectFlags", { "Object", "Selectable", "TurnsOn", "MacroMap" });
        types.DeclareEnum("FootprintFlags", { "Static", "None" });
        types.DeclareEnum("BuyCategory", { "Kitchen" });
        types.DeclareEnum("BuyCategoryExt", { "Floors" });
        types.DeclareEnum("RepositionFlags", { "OffsetOrigin" });
        const auto add = [&types](const char* id, const char* supertype, std::initializer_list<const char*> flags) {
            qf::serialization::Object entry = types.Add();
            entry.Set("typeid", Symbol(id));
            if (supertype != nullptr)
                entry.Set("supertype", Symbol(supertype));
            if (std::string(id).find("ABSTRACT") != std::string::npos)
                entry.Set("abstract", true);
            entry.Set<int32_t>("flags", types.Bits("ObjectFlags", flags));
        };
        add("OBJECT_ABSTRACT_OBJECT", nullptr, { "Object", "Selectable" });
        add("OBJECT_ABSTRACT_TRASHCAN", "OBJECT_ABSTRACT_OBJECT", { "Object" });
        add("OBJECT_TRASHCAN_01", "OBJECT_ABSTRACT_TRASHCAN", { "Object" });
        add("OBJECT_ABSTRACT_LAMP", "OBJECT_ABSTRACT_OBJECT", { "Object" });
        add("OBJECT_LAMP_FLOOR", "OBJECT_ABSTRACT_LAMP", { "Object", "TurnsOn" });
        add("OBJECT_ABSTRACT_WATCHABLE_TOY", "OBJECT_ABSTRACT_OBJECT", { "Object" });
        add("OBJECT_CANDYCANE", "OBJECT_ABSTRACT_WATCHABLE_TOY", { "Object" });
        add("OBJECT_TV_BASIC", "OBJECT_ABSTRACT_OBJECT", { "Object", "TurnsOn" });
        add("OBJECT_MM_SCHOOL", "OBJECT_ABSTRACT_OBJECT", { "MacroMap" });
        add("OBJECT_MM_PARTYBOAT", "OBJECT_ABSTRACT_OBJECT", { "MacroMap" });
        add("OBJECT_PEE_CLEANER_STATION", "OBJECT_ABSTRACT_OBJECT", { "Object" });
        add("OBJECT_ABSTRACT_BOWL", "OBJECT_ABSTRACT_OBJECT", { "Object" });
        add("OBJECT_PET_BOWL", "OBJECT_ABSTRACT_BOWL", { "Object" });
        add("OBJECT_UFO", "OBJECT_ABSTRACT_OBJECT", { "Object" });
        add("OBJECT_LETTERBOX", "OBJECT_ABSTRACT_OBJECT", { "Object" });
        add("OBJECT_ABSTRACT_STOVE", "OBJECT_ABSTRACT_OBJECT", { "Object" });
        add("OBJECT_STOVE_BASIC", "OBJECT_ABSTRACT_STOVE", { "Object" });
        add("OBJECT_ABSTRACT_COT", "OBJECT_ABSTRACT_OBJECT", { "Object" });
        add("OBJECT_COT", "OBJECT_ABSTRACT_COT", { "Object" });
        // Garden plants: the stake, its monster and a seed that grows (no
        // seed table: the stake walks its states without plant models).
        add("OBJECT_ABSTRACT_GARDEN_STAKE", "OBJECT_ABSTRACT_OBJECT", { "Object" });
        add("OBJECT_GARDEN_STAKE", "OBJECT_ABSTRACT_GARDEN_STAKE", { "Object" });
        add("OBJECT_PLANT_MONSTER", "OBJECT_ABSTRACT_OBJECT", { "Object" });
        {
            qf::serialization::Object seed = types.Add();
            seed.Set("typeid", Symbol("OBJECT_SEED_FRUIT_BUSH"));
            seed.Set<int32_t>("time_to_maturity", 100);
            seed.Set<int32_t>("fruit_spawn_duration", 20000);
            seed.Set<int32_t>("monster_susceptibility", 25);
            seed.Set("growth_style", Symbol("GROWTHSTYLE_FRUIT_BUSH"));
        }
        add("OBJECT_PLACABLE_CLUB_DANCEFLOOR", "OBJECT_ABSTRACT_OBJECT", { "Object" });
        add("OBJECT_DANCEFLOOR_CLUB", "OBJECT_PLACABLE_CLUB_DANCEFLOOR", { "Object" });
        {
            std::ofstream out(m_Folder.GetRoot() + "/objects.sb", std::ios::binary);
            out << types.Image("object_types", 1);
        }
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(),
                                 qf::CString(m_Folder.GetRoot().c_str()), "/objectstate");
        if (!m_Factory.GetObjectsDatabase().Reload(qf::CString("/objectstate/objects.sb")))
            std::abort();
    }

private:
    zt::FuzzFolder m_Folder;
    qf::app::ObjectFactory m_Factory;
};

// The layer host while a record runs: it answers the record's save game.
class RecordSaveHost final : public qf::app::IAppEngine {
public:
    explicit RecordSaveHost(std::shared_ptr<qf::app::SaveGame> save) : m_Save(std::move(save)) {}
    qf::app::ISceneGame* GetSceneGame() const override { return nullptr; }
    std::shared_ptr<qf::app::ISaveGame> GetSaveGame() const override { return m_Save; }
    bool CanSaveNow() const override { return false; }
    bool DoSave() override { return false; }

private:
    std::shared_ptr<qf::app::SaveGame> m_Save;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjectStateTypes s_Types;
    qf::MemoryBuffer bytes(data, size);
    qf::MemoryBufferStream stream(bytes);
    qf::serialization::Database database;
    if (!database.Load(stream))
        return 0;
    qf::serialization::Object root = database.GetRoot();
    if (!root.IsValid())
        return 0;

    qf::app::Time::Get().SetFixedNowUTC(kFuzzNow);
    std::shared_ptr<qf::app::SaveGame> save;
    if (root.GetObject(qf::app::ISaveGame::kPlayerDataName).IsValid()) {
        save = std::make_shared<qf::app::SaveGame>(std::make_unique<qf::MemoryBufferStream>(bytes));
        if (!save->IsLoaded())
            save.reset();
    }
    RecordSaveHost host(save);
    const qf::app::ObjectRecord record(root);
    qf::Ref<qf::app::MapObject> object = new qf::app::MapObject();
    object->SetRecord(record);
    object->Init(record.GetType(), qf::app::TileToWorld(record.GetPosition()), record.GetFacingEnum(),
                 Symbol("fuzzed"));
    object->CenterObject();
    object->UpdateModel();
    object->Deserialize();
    uint32_t sink = uint32_t(object->GetStateNumber()) + uint32_t(object->GetObjectFlags());
    for (int frame = 0; frame < 100; ++frame)
        object->Update(40);
    for (int tick = 1; tick <= 5; ++tick) {
        qf::app::Time::Get().SetFixedNowUTC(kFuzzNow + 3600 * tick);
        object->UpdateGameTick(1000);
    }
    // A town-map building: its state shown again, its revenue and a tap.
    if (object->HasObjectFlag(qf::app::MapObject::MacroMap)) {
        object->BuildingStateTransition(object->GetStateNumber());
        sink += uint32_t(object->CanCollectRevenue()) + uint32_t(object->HandleMacromapContextMenu(nullptr));
        sink += uint32_t(object->GetMacroMapCenter().getX() > 0.0f);
    }
    object->Serialize();
    for (const qf::app::MapObject::TimerData& timer : object->GetPersistentTimers())
        sink += uint32_t(timer.m_Start) + uint32_t(timer.m_Length.GetMilliseconds());
    sink += uint32_t(object->GetPersistentValue("state", 0));
    g_ObjectStateSink = sink;
    object->Destroy();
    qf::app::Time::Get().ClearFixedNowUTC();
    return 0;
}
