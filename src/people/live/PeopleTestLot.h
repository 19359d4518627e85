// Test support for what people do and the spots they claim: a small open
// lot (a real world grid registered with a scene that knows its people and
// the objects by save identifier), action definitions built in code with
// the flags the people read, and people whose queue a test fills directly.
#pragma once

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/StoredEnumTestSupport.h"
#include "game/ISceneGame.h"
#include "people/live/ZebObject.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectType.h"
#include "world/live/CornerGridTestSupport.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/QuietSceneTestSupport.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

using PeopleSceneBase = QuietScene;

// The look-ups of a lot's scene, answered from the world, the active people
// and the placed objects as the test registers them; the scenes of the tests
// derive from it and add what they record.
class PeopleLotScene : public PeopleSceneBase {
public:
    IZebObject* GetZeb(const Symbol& id) const override
    {
        for (IZebObject* person : m_People) {
            const MapObject* object = dynamic_cast<const MapObject*>(person);
            if (object && object->GetID() == id)
                return person;
        }
        return nullptr;
    }
    ZebWorld* GetZebWorld() const override { return m_World; }
    std::vector<IZebObject*> GetActiveZebObjects() const override { return m_People; }

    // The placed objects of a type, in the order placed (the house finds
    // its exits among them).
    void FindObjectsByType(const Symbol& type, std::vector<MapObject*>& out) const override
    {
        out.clear();
        for (MapObject* object : m_Placed)
            if (object->IsType(type))
                out.push_back(object);
    }
    MapObject* FirstPlacedOfType(const Symbol& type) const
    {
        for (MapObject* object : m_Placed)
            if (object->IsType(type))
                return object;
        return nullptr;
    }
    // The first placed object of a type standing on the tile (a chair in
    // front of a partner, a table in front of a chair).
    MapObject* GetObjectAtByType(const Symbol& type, const Tile& tile, bool) const override
    {
        for (MapObject* object : m_Placed)
            if (object->IsType(type) && object->GetTilePosition() == tile)
                return object;
        return nullptr;
    }

    // ---- money: the watched events counted, as "TYPE" or "TYPE:SUBJECT" ----
    void WatchedEvent(const Symbol& watcher) override { m_MoneyWatched.push_back(watcher.c_str()); }
    void WatchedConditionalEvent(const Symbol& watcher, const Symbol& subject) override
    {
        m_MoneyWatched.push_back(std::string(watcher.c_str()) + ":" + subject.c_str());
    }
    std::vector<std::string> m_MoneyWatched;
    // ---- end money ----

    ZebWorld* m_World = nullptr;
    std::vector<IZebObject*> m_People;
    std::vector<MapObject*> m_Placed;
};

// The scene of the lot: its world, its active people and the objects it
// finds by save identifier, as the test registers them.
class PeopleTestScene final : public PeopleLotScene {
public:
    MapObject* FindObjectBySaveID(int32_t saveId, bool) const override
    {
        const auto found = m_BySaveID.find(saveId);
        return found == m_BySaveID.end() ? nullptr : found->second;
    }

    // ---- postures: a child among the people, by id ----
    MapObject* FindChildZeb(const Symbol& id) const override
    {
        for (IZebObject* person : m_People) {
            MapObject* object = dynamic_cast<MapObject*>(person);
            if (object && object->GetID() == id && object->IsType(Symbol(OBJECT_ABSTRACT_CHILD)))
                return object;
        }
        return nullptr;
    }

    std::map<int32_t, MapObject*> m_BySaveID;
    // ---- saved state: the first placed object of a type stands for the
    // random and the nearest one ----
    MapObject* FindRandomObjectByType(const Symbol& type) override { return FirstPlacedOfType(type); }
    MapObject* FindObjectByTypeNearest(const Symbol& type, const Vectormath::Aos::Point3&, bool) const override
    {
        return FirstPlacedOfType(type);
    }
    // ---- end saved state ----
};

// Action definitions built in code: flags by name, a super type and
// settings in "extra".
class PeopleTestActions {
public:
    PeopleTestActions() : m_Database(std::make_shared<serialization::Database>())
    {
        m_Flags = AddStoredEnum(*m_Database, "ActionFlag", {"Idle", "HiddenAction", "SupportAction"});
        AddStoredEnum(*m_Database, "ActorFlag", {"Adult"});
        AddStoredEnum(*m_Database, "WalkSpeedFlags", {"Walk"});
        AddStoredEnum(*m_Database, "AnimVariationFlag", {"Adult"});
        m_Entries = ObjectArray(m_Database->GetRoot(), "actions");
    }

    serialization::Object Add(const char* id, std::initializer_list<const char*> flags = {},
                              const char* superType = nullptr)
    {
        serialization::Object entry = AppendObject(m_Entries);
        entry.Set("actionid", id);
        if (superType)
            entry.Set("superType", superType);
        entry.Set("flags", StoredBits(m_Flags, flags));
        return entry;
    }
    static serialization::Object Extra(serialization::Object entry) { return entry.GetOrCreateObject("extra"); }
    // Appends a phase with the loop time in seconds; its settings go in
    // PhaseExtra.
    static serialization::Object AddPhase(serialization::Object entry, const char* phaseId, int32_t loopTime = 0)
    {
        serialization::Object phase = AppendObject(ObjectArray(entry, "phases"));
        phase.Set("phaseid", Symbol(phaseId));
        phase.Set<int32_t>("loop_time", loopTime);
        return phase;
    }
    static serialization::Object PhaseExtra(serialization::Object phase)
    {
        return phase.GetOrCreateObject("phase_extra");
    }

    // Loads what was added into the factory and makes it the game's.
    void Install(ActionFactory& factory)
    {
        ASSERT_TRUE(factory.ApplyDatabase(m_Database));
        m_Previous = ActionFactory::m_Instance;
        ActionFactory::m_Instance = &factory;
        m_Installed = true;
    }
    ~PeopleTestActions()
    {
        if (m_Installed)
            ActionFactory::m_Instance = m_Previous;
    }

private:
    std::shared_ptr<serialization::Database> m_Database;
    serialization::Enum m_Flags;
    serialization::Array m_Entries;
    ActionFactory* m_Previous = nullptr;
    bool m_Installed = false;
};

// How a phase that began stands afterwards.
enum class PhaseOutcome { Ends, Runs, Fails };

inline const char* PhaseOutcomeName(PhaseOutcome outcome)
{
    switch (outcome) {
    case PhaseOutcome::Ends:
        return "ends at once";
    case PhaseOutcome::Runs:
        return "keeps running";
    case PhaseOutcome::Fails:
        return "fails";
    }
    return "?";
}

// An open lot of 16 x 16 tiles with its scene registered, and the people a
// test keeps alive until it ends.
template <class Scene, class World = ZebWorld>
class PeopleLotOf : public ::testing::Test {
protected:
    static constexpr int32_t kLotTiles = 16;

    void SetUp() override
    {
        ASSERT_TRUE(SetCornerAttributeLayer(m_World, 0, kLotTiles, kLotTiles));
        m_Scene.m_World = &m_World;
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        IPlacedObjectScene::SetCurrent(&m_Scene);
    }
    void TearDown() override
    {
        // A queued action holds its target: people aimed at each other would
        // keep both alive.
        for (const qf::Ref<ZebObject>& person : m_Keep)
            person->m_ActionQueue.clear();
        m_Keep.clear();
        m_Scene.m_People.clear();
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
    }

    // Names the person, gives it the type and stands it on the tile with
    // an empty queue (a person made without a saved queue starts idling; the
    // tests fill the queue themselves).
    static void StandPerson(ZebObject& person, const char* id, const char* type, const Tile& tile)
    {
        person.Init(Symbol(id), Symbol(type));
        person.m_ActionQueue.clear();
        person.SetPos(TileToWorld(tile));
    }
    // An active person of the type on the tile, among the scene's people and
    // kept until the test ends.
    template <class Person = ZebObject>
    qf::Ref<Person> MakeKeptPerson(const char* id, const char* type, const Tile& tile,
                                   std::shared_ptr<ZebRecord> record = nullptr)
    {
        qf::Ref<Person> person = new Person(&m_Scene, std::move(record));
        StandPerson(*person, id, type, tile);
        person->m_Active = true;
        m_Scene.m_People.push_back(person.get());
        m_Keep.push_back(person);
        return person;
    }

    // Puts an entry of the action (none when the id is null) at the end of
    // the person's queue.
    static ActionData& Queue(ZebObject& person, const char* action, MapObject* arg1 = nullptr)
    {
        const ActionFactory* factory = ActionFactory::GetInstance();
        const Action* definition = action && factory ? factory->GetAction(Symbol(action)) : nullptr;
        if (action) {
            EXPECT_NE(definition, nullptr) << action;
        }
        person.m_ActionQueue.push_back(std::make_shared<ActionData>(definition));
        person.m_ActionQueue.back()->m_Arg1 = arg1;
        return *person.m_ActionQueue.back();
    }
    // As Queue, the entry running the action's phase at the index.
    static ActionData& QueueAtPhase(ZebObject& person, const char* action, MapObject* arg1, int32_t phaseIndex)
    {
        ActionData& entry = Queue(person, action, arg1);
        entry.m_PhaseIndex = phaseIndex;
        if (entry.m_Action)
            entry.m_CurrentPhase = entry.m_Action->GetPhase(phaseIndex);
        return entry;
    }

    // Puts the entry at the front of the person's queue as begun at its
    // phase and begins that phase with the runtime flags set; the outcome
    // as the entry then stands (a phase that ends at once moves it to the
    // next).
    static PhaseOutcome BeginEntry(ZebObject& person, const std::shared_ptr<ActionData>& entry,
                                   uint32_t runtimeFlags = 0)
    {
        const int32_t phaseIndex = entry->m_PhaseIndex;
        entry->m_CurrentPhase = entry->m_Action->GetPhase(phaseIndex);
        entry->m_AlreadyBegun = true;
        person.m_ActionQueue.insert(person.m_ActionQueue.begin(), entry);
        person.UnsetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly);
        person.SetRuntimeFlag(runtimeFlags, true);
        person.BeginZebPhase(entry->m_Action->GetPhase(phaseIndex));
        if (person.GetCurrentActionData() != entry.get() || person.GetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly))
            return PhaseOutcome::Fails;
        // A jump to a label elsewhere keeps the action running.
        return entry->m_PhaseIndex == phaseIndex + 1 ? PhaseOutcome::Ends : PhaseOutcome::Runs;
    }
    // An entry of the action aimed at the target, standing at the phase.
    static std::shared_ptr<ActionData> MakeEntry(const char* action, MapObject* target, int32_t phaseIndex = 0)
    {
        const ActionFactory* factory = ActionFactory::GetInstance();
        const Action* definition = factory ? factory->GetAction(Symbol(action)) : nullptr;
        EXPECT_NE(definition, nullptr) << action;
        auto entry = std::make_shared<ActionData>(definition);
        entry->m_Arg1 = target;
        entry->m_PhaseIndex = phaseIndex;
        return entry;
    }

    World m_World;
    Scene m_Scene;
    IPlacedObjectScene* m_SceneBefore = nullptr;
    std::vector<qf::Ref<ZebObject>> m_Keep;
};

// A lot whose tests begin phases of actions built in code: an idling action
// and one that fails are always there, and no phase set-up of the game is
// installed.
template <class Scene>
class PhaseLotOf : public PeopleLotOf<Scene> {
protected:
    void SetUp() override
    {
        PeopleLotOf<Scene>::SetUp();
        ZebObject::InstallPhaseSetup(nullptr);
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE");
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_FAIL", {"HiddenAction"}), "PHASE_COMPETE");
    }
    void Load() { m_Actions.Install(m_Factory); }

    PeopleTestActions m_Actions;
    ActionFactory m_Factory;
    std::shared_ptr<serialization::Database> m_Records = std::make_shared<serialization::Database>();
};

// An open lot of 16 x 16 tiles with its scene registered.
class PeopleTestLot : public PeopleLotOf<PeopleTestScene> {
protected:
    // A person of the type on the tile; active ones join the scene's list.
    qf::Ref<ZebObject> MakePerson(const char* id, const Tile& tile, bool active = true,
                                  std::shared_ptr<ZebRecord> record = nullptr, const char* type = "OBJECT_ADULT")
    {
        qf::Ref<ZebObject> person = new ZebObject(&m_Scene, std::move(record));
        StandPerson(*person, id, type, tile);
        if (active) {
            person->m_Active = true;
            m_Scene.m_People.push_back(person.get());
        }
        return person;
    }

    // An object of a type made in code on the tile.
    qf::Ref<MapObject> Place(const char* type, const ObjectType* definition, const Tile& tile, uint32_t flags = 0)
    {
        qf::Ref<MapObject> object(new MapObject(Symbol(type), Symbol()));
        object->SetObjectType(definition);
        object->SetObjectFlags(flags);
        object->SetFacing(1);
        object->SetPos(TileToWorld(tile));
        return object;
    }
};

} // namespace qf::app::test
