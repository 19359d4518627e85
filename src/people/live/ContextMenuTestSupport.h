// Test support for the person's context menu and interface hooks: a lot whose
// scene answers what the menu and the hooks ask (player, goals, prepared
// menu, icons, game-thread work), person types with their actions, and a
// person whose business, actor bits and relationship effects a test sets.
#pragma once

#include "MessageBoxTestSupport.h"
#include "TestSupport.h"
#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/StoredEnumTestSupport.h"
#include "goals/IGoalKeeper.h"
#include "people/live/PeopleTestLot.h"
#include "people/live/ZebObject.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/ZebRecord.h"
#include "symbols/UpdatableDatabase.h"
#include "worldview/ui/IconLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

// Goals completed as the test says.
class MenuTestGoals final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    // The goal is looked up by its text in m_Completed, so a test names finished goals as plain
    // strings and anything absent counts as not completed.
    bool IsCompleted(const Symbol& goal) const override { return m_Completed.count(goal.c_str()) != 0; }

    // Starts empty, which leaves the tutorial limits on. ContextMenuFilter fills in two goals to
    // get past them.
    std::set<std::string> m_Completed;
};

// The icons a person asks for, as texts.
class MenuTestIcons final : public IconLayer {
public:
    void ShowObjectActionEffects() override { m_Calls.push_back("show effects"); }
    void AddBusyEffect(const ZebObject* zeb) override { m_Calls.push_back("busy " + Id(zeb)); }
    void RemoveMapObjectEffect(const MapObject* object) override { m_Calls.push_back("remove " + Id(object)); }
    void RemovePlayerSlotMachineEffect(const ZebObject* zeb) override { m_Calls.push_back("slot off " + Id(zeb)); }
    // The float is dropped from the record, so a test can check who got the effect but not the
    // value passed with it.
    void AddPlayerSlotMachineEffect(ZebObject* zeb, float) override { m_Calls.push_back("slot on " + Id(zeb)); }

    // Null gives "none", so a call made without an object still leaves a readable line. The result
    // is an owned string, because the text behind c_str() need not outlive this statement.
    static std::string Id(const MapObject* object) { return object ? object->GetID().c_str() : "none"; }
    std::vector<std::string> m_Calls;
};

class MenuTestWorld final : public ZebWorld {
public:
    Symbol GetHouseID() const override { return m_House; }
    // Equal to the default home in MakeRecord, so people made with the defaults live in the
    // current house. Changing either side turns them into people of another house.
    Symbol m_House{"HOUSE_TEST"};
};

// The scene of the lot: its people, the player, the prepared menu and what
// the menu and the hooks ask of it.
class MenuTestScene final : public PeopleLotScene {
public:
    // The scene does not own the player. The test holds the person in a Ref for as long as the
    // scene may be asked, and null means that nobody is controlled.
    IZebObject* GetPlayerZeb() const override { return m_Player; }
    IGoalKeeper* GetGoalKeeper() override { return &m_Goals; }
    bool IsMapMode() const override { return m_MapMode; }
    bool IsHouseTemplateEditing() const override { return m_TemplateEditing; }
    void SwitchPlayer(const Symbol& id, bool playSound) override
    {
        // The sound flag becomes part of the text, so "switch zeb_a sound" and "switch zeb_a" tell
        // apart the two ways of switching.
        m_Log.push_back(std::string("switch ") + id.c_str() + (playSound ? " sound" : ""));
    }
    void NameSelectedZeb(ZebRecord* record) override { m_Log.push_back(record ? "name record" : "name none"); }
    void CompleteEvent(const Symbol& event, ZebObject*) override { m_Log.push_back(std::string("event ") + event.c_str()); }
    ContextMenuLayer* GetSceneContextMenuLayer() override { return &m_Layer; }
    IconLayer* GetIconLayer() const override { return &m_Icons; }
    // Work is only stored here and waits for RunGameThread. A test can therefore check that a
    // choice queued nothing, or look at the state before the work runs.
    void QueueOnGameThread(std::function<void()> work) override { m_GameThread.push_back(std::move(work)); }
    MapObject* FindObjectByTypeNearest(const Symbol& type, const Vectormath::Aos::Point3&, bool) const override
    {
        // Position and flag are ignored: the first placed object of the type is the answer,
        // however far away it is. Tests that depend on the type just put one into the placed list
        // or leave it out.
        return FirstPlacedOfType(type);
    }
    bool IsMinigameActive() const override { return m_Minigame; }
    void CancelActionAlarmFor(ZebObject*) override { m_Log.push_back("cancel alarm"); }
    void SetCameraLookAt(MapObject* object) override { m_Log.push_back("look at " + MenuTestIcons::Id(object)); }

    // The prepared menu's entries, by their labels.
    std::vector<std::string> Labels() const
    {
        // Stays empty both when no menu is prepared and when the prepared one has no entries and
        // no switch handler. Tests that must tell these apart check GetPreparedMenu as well.
        std::vector<std::string> labels;
        const std::shared_ptr<CircularContextMenu>& menu = m_Layer.GetPreparedMenu();
        for (int index = 0; menu && index < menu->GetItemCount(); ++index)
            labels.push_back(menu->GetItem(index)->GetLabel().c_str());
        // The switch-Zeb handler is the header's button, not an entry.
        if (menu && menu->HasSwitchZebHandler())
            labels.push_back("switch");
        return labels;
    }
    void RunGameThread()
    {
        std::vector<std::function<void()>> work;
        // The jobs are moved out before they run, because a job may queue more work. That work
        // lands in the emptied m_GameThread and waits for the next call, instead of growing the
        // vector that is being walked.
        work.swap(m_GameThread);
        for (const auto& job : work)
            job();
    }

    IZebObject* m_Player = nullptr;
    bool m_MapMode = false;
    bool m_TemplateEditing = false;
    bool m_Minigame = false;
    MenuTestGoals m_Goals;
    ContextMenuLayer m_Layer;
    // Mutable because GetIconLayer is const but hands out a layer whose calls are recorded.
    mutable MenuTestIcons m_Icons;
    std::vector<std::function<void()>> m_GameThread;
    std::vector<std::string> m_Log;
};

// A person whose business, actor bits and relationship effects the test
// sets, standing in for the relationships work.
class MenuTestZeb : public ZebObject {
public:
    using ZebObject::ZebObject;

    // One switch answers both questions about business, so a test cannot make a person busy
    // without also giving it a significant action.
    bool IsBusy() const override { return m_Busy; }
    bool DoingSignificantAction() const override { return m_Busy; }
    uint32_t GetActorFlags() const override { return m_ActorFlags; }
    ActionRelationshipEffect GetRelationshipEffect(const Symbol& actionId, const Symbol&) const override
    {
        // The effect is found by the action id alone and the second symbol is ignored, so the
        // answer is the same whoever the other person is. An action without an entry gets a
        // default effect, which the filter tests use as "no effect applies".
        const auto found = m_Effects.find(actionId.c_str());
        return found == m_Effects.end() ? ActionRelationshipEffect() : ActionRelationshipEffect(found->second, 0);
    }
    Symbol GetActionCompleteCelebration(bool cancelled, MapObject*& target) override
    {
        // The target is cleared on both paths, so the caller never keeps an old pointer. A
        // cancelled action gives the empty symbol even when m_Celebration is set.
        target = nullptr;
        return cancelled ? Symbol() : m_Celebration;
    }

    bool m_Busy = false;
    // Matches the default "Adult" actor of AddAction. The person's type does not change it: a
    // toddler by type still answers as an adult until the test sets this field.
    uint32_t m_ActorFlags = Action::ActorAdult;
    std::map<std::string, serialization::Object> m_Effects;
    Symbol m_Celebration;
};

// A lot with its scene registered, the test's actions and the person types:
// OBJECT_ADULT, OBJECT_TODDLER and OBJECT_INFANT under OBJECT_ABSTRACT_CHILD,
// OBJECT_DOG under OBJECT_ABSTRACT_PET and OBJECT_TEST_ACTOR, an autonomous
// actor, all people.
class MenuTestLot : public PeopleLotOf<MenuTestScene, MenuTestWorld> {
protected:
    MenuTestLot()
    {
        // The enums are stored before any action is added, since AddAction turns flag and actor
        // names into bits through the two kept here. A name used in a test has to be in these
        // lists.
        m_Flags = AddStoredEnum(*m_ActionsDb, "ActionFlag",
                                {"Zeb", "Solo", "Idle", "HiddenAction", "SupportAction", "Visitor", "AtHome", "Pool",
                                 "Deactivated", "ShellAction"});
        m_Actors = AddStoredEnum(*m_ActionsDb, "ActorFlag", {"Infant", "Toddler", "Tween", "Adult"});
        // No action here sets bits from these two enums, so what AddStoredEnum returns is not
        // kept.
        AddStoredEnum(*m_ActionsDb, "WalkSpeedFlags", {"Walk"});
        AddStoredEnum(*m_ActionsDb, "AnimVariationFlag", {"Adult"});
        m_Entries = ObjectArray(m_ActionsDb->GetRoot(), "actions");
    }

    void SetUp() override
    {
        PeopleLotOf<MenuTestScene, MenuTestWorld>::SetUp();
        // Both idle actions are there in every test, without actor bits. The "up high" tap relies
        // on this, as it expects ACTION_IDLE_STAND in the queue though the test never adds it.
        AddAction("ACTION_IDLE", {"Idle"}, {}, {"PHASE_IDLE"});
        AddAction("ACTION_IDLE_STAND", {"Idle"}, {}, {"PHASE_IDLE"});
    }
    void TearDown() override
    {
        // The base is taken down while the test's factory is still the global one. The old pointer
        // is put back only if Load installed ours; otherwise m_PreviousActions is null and would
        // wipe the global.
        PeopleLotOf<MenuTestScene, MenuTestWorld>::TearDown();
        if (m_Installed)
            ActionFactory::m_Instance = m_PreviousActions;
    }

    // An action with its flags, actor bits and phases (each a phase id);
    // described as STRING_<id>.
    serialization::Object AddAction(const char* id, std::initializer_list<const char*> flags,
                                    std::initializer_list<const char*> actors = {"Adult"},
                                    std::initializer_list<const char*> phases = {"PHASE_TALK"})
    {
        serialization::Object entry = AppendObject(m_Entries);
        entry.Set("actionid", id);
        entry.Set("flags", StoredBits(m_Flags, flags));
        entry.Set("actor", StoredBits(m_Actors, actors));
        entry.Set("description", Symbol((std::string("STRING_") + id).c_str()));
        for (const char* phase : phases)
            AppendObject(ObjectArray(entry, "phases")).Set("phaseid", Symbol(phase));
        // The entry refers into m_ActionsDb, so a test can chain further fields such as
        // unlocked_at_level onto it. This has to happen before Load, which hands the database to
        // the factory.
        return entry;
    }

    // Loads the actions, then the person types; OBJECT_ADULT offers
    // `adultActions`, its parent `parentActions`.
    void Load(std::initializer_list<const char*> adultActions = {}, std::initializer_list<const char*> parentActions = {})
    {
        // A failed assertion leaves Load but not the test. m_Installed is then still false, so
        // TearDown does not touch the global factory.
        ASSERT_TRUE(m_ActionFactory.ApplyDatabase(m_ActionsDb));
        // Call Load once per test: a second call would save the test's own factory as the previous
        // one, and TearDown would restore a pointer to a member about to be destroyed.
        m_PreviousActions = ActionFactory::m_Instance;
        ActionFactory::m_Instance = &m_ActionFactory;
        m_Installed = true;

        ObjectsDatabaseBuilder types;
        const int32_t zebFlag = types.Bits("ObjectFlags", {"ObjectZeb"});
        const auto add = [&](const char* id, const char* super, bool abstract,
                             std::initializer_list<const char*> actions) {
            serialization::Object type = types.AddType(id, super);
            type.Set<int32_t>("flags", zebFlag);
            type.Set("abstract", abstract);
            // The array is created only for types with actions of their own and sized up front, so
            // the loop fills indexes 0 to size - 1. Other types have no "actions" field at all.
            if (actions.size() != 0) {
                serialization::Array list = type.GetOrCreateArray(
                    "actions", serialization::FieldType(serialization::TYPE_SYMBOL, 0), int(actions.size()));
                int index = 0;
                for (const char* action : actions)
                    list.Set(index++, Symbol(action));
            }
        };
        add("OBJECT_ABSTRACT_ZEB", nullptr, true, parentActions);
        add("OBJECT_ADULT", "OBJECT_ABSTRACT_ZEB", false, adultActions);
        add("OBJECT_ABSTRACT_CHILD", "OBJECT_ABSTRACT_ZEB", true, {});
        add("OBJECT_TODDLER", "OBJECT_ABSTRACT_CHILD", false, {});
        add("OBJECT_INFANT", "OBJECT_ABSTRACT_CHILD", false, {});
        // Pets have a root of their own, so `parentActions` do not reach OBJECT_DOG through its
        // parents, while toddlers and infants descend from OBJECT_ABSTRACT_ZEB.
        add("OBJECT_ABSTRACT_PET", nullptr, true, {});
        add("OBJECT_DOG", "OBJECT_ABSTRACT_PET", false, {});
        add("OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", "OBJECT_ABSTRACT_ZEB", true, {});
        add("OBJECT_TEST_ACTOR", "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", false, {});
        // Has no person flag and no parent: a plain object for the action that needs a sandpit in
        // the scene.
        types.AddType("OBJECT_SANDPIT");
        const std::string folder = zt::MakeTempDir("context-menu-types");
        // The types are read back from a file, so the image must be on disk before Reload.
        ASSERT_TRUE(zt::WriteFile(folder + "/objects.sb", types.Image()));
        m_Types = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Types->GetObjectsDatabase().Reload(CString(("@" + folder + "/objects.sb").c_str())));
    }

    // A record living at the home, named.
    std::shared_ptr<ZebRecord> MakeRecord(const char* name, const char* home = "HOUSE_TEST")
    {
        serialization::Object zeb = m_Records->CreateObject();
        zeb.Set("name", StringFromCString(name));
        zeb.Set("home", Symbol(home));
        // The record stands directly on m_Records, outside any SaveGame. A test that needs related
        // people to be found in a save creates its records through a SaveGame instead.
        return std::make_shared<ZebRecord>(nullptr, m_Records, zeb);
    }

    // An active person of the type on the tile, with a record of its own,
    // idling.
    qf::Ref<MenuTestZeb> MakeZeb(const char* id, const char* type = "OBJECT_ADULT", const Tile& tile = Tile(4, 4, 0),
                                 const char* home = "HOUSE_TEST")
    {
        return MakeKeptPerson<MenuTestZeb>(id, type, tile, MakeRecord(id, home));
    }

    // Puts an entry of the action at the end of the person's queue.
    ActionData& Queue(ZebObject& person, const char* action, MapObject* arg1 = nullptr)
    {
        const Action* definition = m_ActionFactory.GetAction(Symbol(action));
        EXPECT_NE(definition, nullptr) << action;
        // The entry goes straight into the queue, past the person's own way of taking on actions,
        // so a test can set up any queue it likes. Load must have run, or the action is not found.
        person.m_ActionQueue.push_back(std::make_shared<ActionData>(definition));
        person.m_ActionQueue.back()->m_Arg1 = arg1;
        person.m_ActionQueue.back()->m_PhaseIndex = 0;
        // An action may have been added without phases, and then the current phase is left as
        // ActionData made it.
        if (definition && definition->GetPhaseCount() > 0)
            person.m_ActionQueue.back()->m_CurrentPhase = definition->GetPhase(0);
        // The queue holds shared pointers, so this reference survives later additions and ends
        // when the entry leaves the queue.
        return *person.m_ActionQueue.back();
    }

    std::vector<std::string> QueueIds(const ZebObject& person) const
    {
        std::vector<std::string> ids;
        // An entry without an action shows as "?", which keeps the list as long as the queue, so
        // comparisons still notice it.
        for (const auto& entry : person.GetActionQueue())
            ids.push_back(entry->m_Action ? entry->m_Action->GetID().c_str() : "?");
        return ids;
    }

    std::shared_ptr<serialization::Database> m_ActionsDb = std::make_shared<serialization::Database>();
    std::shared_ptr<serialization::Database> m_Records = std::make_shared<serialization::Database>();
    serialization::Enum m_Flags;
    serialization::Enum m_Actors;
    serialization::Array m_Entries;
    ActionFactory m_ActionFactory;
    ActionFactory* m_PreviousActions = nullptr;
    bool m_Installed = false;
    std::unique_ptr<ObjectFactory> m_Types;
    // Message boxes are queued here; texts show their marked string ids.
    MessageBoxTestApplication m_App{true, true};
};

} // namespace qf::app::test
