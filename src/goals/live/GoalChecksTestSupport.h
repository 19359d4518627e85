// Test support for the goal keeper's checks, suitability and watchers: a new
// game from the published template with object types, actions and goals of
// the test's own, a scene that records the events completed and answers the
// clock and the people present, and the keeper over the game.
#pragma once

#include "goals/live/GoalKeeper.h"

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "goals/live/GoalChecksDatabaseBuilder.h"
#include "game/ISceneGame.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "savegame/GoalFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "symbols/Tweaks.h"
#include "symbols/UpdatableDatabase.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldview/ui/IconLayer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {

// The use-object prompts asked of the icon layer, as texts.
class PromptIconLayer final : public IconLayer {
public:
    // Each call becomes one line of text, with "none" standing in for a null object, so a prompt
    // for a missing object can be checked like the others. For a null object and ACTION_T_SIT the
    // entry reads "add none ACTION_T_SIT".
    void AddObjectActionEffect(MapObject* object, const Symbol& actionId) override
    {
        m_Calls.push_back(std::string("add ") + (object ? object->GetID().c_str() : "none") + " " + actionId.c_str());
    }
    // Goes into the same list as the additions, so a test can check that old prompts were cleared
    // before new ones were added.
    void RemoveAllObjectActionEffects() override { m_Calls.push_back("remove all"); }

    // Calls in the order they came; nothing here clears the list, so a test that looks at a later
    // step must clear it or count from its end.
    std::vector<std::string> m_Calls;
};

// The scene the keeper reaches: it records the events completed, keeps a
// settable clock and hands out the people a test puts in it.
class GoalChecksScene final : public IPlacedObjectScene, public ISceneGame {
public:
    // The scene registers itself as the current one for its whole life, which is how
    // GoalKeeper::PlacedScene finds it. The destructor sets null and does not put back an earlier
    // scene, so two of these must not overlap in one test.
    GoalChecksScene() { IPlacedObjectScene::SetCurrent(this); }
    ~GoalChecksScene() { IPlacedObjectScene::SetCurrent(nullptr); }
    // The registration holds this object's address. A copy would take it over, and the copy's
    // destructor would clear it while the first scene was still in use.
    GoalChecksScene(const GoalChecksScene&) = delete;
    GoalChecksScene& operator=(const GoalChecksScene&) = delete;

    // The absolute game minute; the minute of day follows from it.
    void SetTime(int32_t absoluteMinutes) { m_Time = absoluteMinutes; }

    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    int32_t GetGameTimeAbs() const override { return m_Time; }
    // The remainder is taken twice because % keeps the sign of a negative number. Minute 1500
    // gives 60; minute -10 gives -10, then 1430 once 1440 is added, so the result stays within 0
    // to 1439.
    int32_t GetGameTime() const override { return ((m_Time % 1440) + 1440) % 1440; }
    // The event is recorded before the hook runs, so the hook already finds it in the list, and
    // events completed from inside the hook follow it in order.
    void CompleteEvent(const Symbol& event) override
    {
        m_CompletedEvents.push_back(event);
        if (m_OnComplete)
            m_OnComplete(event);
    }
    // One object plays both interfaces, so what the keeper completes through the placed scene
    // lands in m_CompletedEvents here.
    ISceneGame* GetSceneGame() override { return this; }
    IconLayer* GetIconLayer() const override { return m_Icons; }
    // Nothing is random here: the answer is the object a test stored under exactly this type, or
    // null. Supertypes are not followed, so a test must enter each type it expects to be asked
    // for.
    MapObject* FindRandomObjectByType(const Symbol& type) override
    {
        const auto found = m_ObjectsByType.find(type);
        return found == m_ObjectsByType.end() ? nullptr : found->second;
    }
    // The position is ignored and one object is held per action, so the answer does not depend on
    // where anything stands.
    MapObject* FindClosestObjectWithAction(const Vectormath::Aos::Point3&, const Symbol& kind) const override
    {
        const auto found = m_ObjectsByAction.find(kind);
        return found == m_ObjectsByAction.end() ? nullptr : found->second;
    }

    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    IZebObject* GetZeb(const Symbol& id) const override
    {
        const auto found = m_Zebs.find(id);
        return found == m_Zebs.end() ? nullptr : found->second;
    }

    std::vector<Symbol> m_CompletedEvents;
    // What completing an event does beside being recorded (a test may free
    // the goal's slot as the keeper's completion would).
    std::function<void(const Symbol&)> m_OnComplete;
    // The maps and the icon layer hold plain pointers that the scene never frees. What a test puts
    // in them must live as long as the scene may be asked for it.
    std::map<Symbol, IZebObject*> m_Zebs;
    IconLayer* m_Icons = nullptr;
    std::map<Symbol, MapObject*> m_ObjectsByType;
    std::map<Symbol, MapObject*> m_ObjectsByAction;

private:
    int32_t m_Time = 0;
};

// A new game with the zeb types of the population tests, furniture of the
// test's own, a few actions and the goals each test builds, and the keeper
// over it.
class GoalChecksTest : public SaveGameZebsTest {
public:
    // The order matters: the base fixture creates the game first, then types, actions and goals
    // are put in place, and the keeper comes last because its constructor reads the save's timers
    // and waiting orders.
    void SetUp() override
    {
        SaveGameZebsTest::SetUp();
        // The tweak is global, so its value is kept for TearDown to restore. The fixed 30 keeps
        // timed goals independent of the default.
        m_PreviousVariance = Tweaks::TIMED_GOAL_VARIANCE;
        Tweaks::TIMED_GOAL_VARIANCE = 30;

        GoalObjectsDatabaseBuilder types;
        // Every supertype is listed before the types that name it. OBJECT_POOL_CLEANER sits three
        // levels deep, under OBJECT_SPECIAL_ZEB and OBJECT_ABSTRACT_ZEB.
        for (const auto& [id, super] : std::initializer_list<std::pair<const char*, const char*>> {
                 { "OBJECT_ABSTRACT_ZEB", nullptr }, { "OBJECT_ADULT_ZEB", "OBJECT_ABSTRACT_ZEB" },
                 { "OBJECT_ADULT", "OBJECT_ADULT_ZEB" }, { "OBJECT_TWEEN", "OBJECT_ABSTRACT_ZEB" },
                 { "OBJECT_TODDLER", "OBJECT_ABSTRACT_ZEB" }, { "OBJECT_INFANT", "OBJECT_ABSTRACT_ZEB" },
                 { "OBJECT_SPECIAL_ZEB", "OBJECT_ABSTRACT_ZEB" }, { "OBJECT_POOL_CLEANER", "OBJECT_SPECIAL_ZEB" } })
            types.AddType(id, super);
        serialization::Object seat = types.AddType("OBJECT_T_SEAT");
        seat.Set("abstract", true);
        // The seats differ in price, quality and unlock level, so comparisons have distinct
        // answers. The armchair derives from the chair, which derives from the abstract seat; the
        // throne alone needs level 20; the lamp has no supertype and is sold for lifestyle points
        // only.
        AddFurniture(types, "OBJECT_T_CHAIR", "OBJECT_T_SEAT", 100, 0, 2, 0);
        AddFurniture(types, "OBJECT_T_ARMCHAIR", "OBJECT_T_CHAIR", 300, 0, 4, 0);
        AddFurniture(types, "OBJECT_T_STOOL", "OBJECT_T_SEAT", 60, 0, 1, 0);
        AddFurniture(types, "OBJECT_T_THRONE", "OBJECT_T_SEAT", 900, 0, 5, 20);
        AddFurniture(types, "OBJECT_T_LAMP", nullptr, 0, 5, 3, 0);
        types.AddType("OBJECT_ABSTRACT_WORKPLACE").Set("abstract", true);
        types.AddType("OBJECT_T_OFFICE", "OBJECT_ABSTRACT_WORKPLACE");
        // Runs before the image is written, so types added by a derived fixture are in the file
        // that gets loaded. The override is reached because this is SetUp and not a constructor.
        BuildTypes(types);
        // The file is written under the test's root, while Reload is given the path relative to
        // that root.
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/goal_types.sb", types.Image()));
        ASSERT_TRUE(ObjectFactory::GetInstance()->GetObjectsDatabase().Reload("/tmp/goal_types.sb"));

        ActionDatabaseBuilder actions;
        actions.Add("ACTION_T_USE");
        actions.Add("ACTION_T_SIT", "ACTION_T_USE");
        actions.Add("ACTION_T_PAINT");
        actions.Add("ACTION_PLANT");
        actions.Add("ACTION_MAKEMEAL");
        m_PreviousActions = ActionFactory::m_Instance;
        m_Actions = std::make_unique<ActionFactory>();
        ASSERT_TRUE(m_Actions->ApplyDatabase(actions.Get()));
        ActionFactory::m_Instance = m_Actions.get();

        m_PreviousGoals = GoalFactory::m_Instance;
        m_Goals = std::make_unique<GoalFactory>();
        GoalFactory::m_Instance = m_Goals.get();
        // The game belongs to the base fixture, so this pointer has a deleter that does nothing.
        // With the default one, dropping the last reference would free a game that is still owned
        // elsewhere.
        m_Save = std::shared_ptr<SaveGame>(&Game(), [](SaveGame*) {});
        m_Keeper = std::make_unique<GoalKeeper>(m_Save);
    }

    void TearDown() override
    {
        // The keeper goes first, while the save and the factories it uses still exist. The goal
        // factory goes before the databases it was filled from, and the base fixture, which owns
        // the game, is torn down last.
        m_Keeper.reset();
        m_Goals.reset();
        m_GoalDatabases.clear();
        GoalFactory::m_Instance = m_PreviousGoals;
        ActionFactory::m_Instance = m_PreviousActions;
        m_Actions.reset();
        Tweaks::TIMED_GOAL_VARIANCE = m_PreviousVariance;
        SaveGameZebsTest::TearDown();
    }

    // More types a test's fixture adds before the types are loaded.
    virtual void BuildTypes(GoalObjectsDatabaseBuilder& types) { (void)types; }

    static serialization::Object AddFurniture(GoalObjectsDatabaseBuilder& types, const char* id, const char* super,
                                              int32_t zebcoins, int32_t lifestylePoints, int32_t quality,
                                              int32_t unlockedAtLevel)
    {
        serialization::Object entry = types.AddType(id, super);
        // A price of 0 leaves the key out of the entry instead of storing a 0, so the type reads
        // as having no price of that kind. Quality and unlock level are written even when 0.
        if (zebcoins)
            entry.Set<int32_t>("buy_price_zebcoins", zebcoins);
        if (lifestylePoints)
            entry.Set<int32_t>("buy_price_lsp", lifestylePoints);
        entry.Set<int32_t>("quality", quality);
        entry.Set<int32_t>("unlocked_at_level", unlockedAtLevel);
        return entry;
    }

    // Loads the goals into the keeper's factory under the main goals'
    // bucket (the achievements' with `achievements`).
    void LoadGoals(GoalChecksDatabaseBuilder& goals, bool achievements = false)
    {
        // The number of databases loaded so far names the file: the first load writes goals_0.sb,
        // the second goals_1.sb, so a later load does not overwrite an earlier file.
        const std::string path = "/tmp/goals_" + std::to_string(m_GoalDatabases.size()) + ".sb";
        ASSERT_TRUE(zt::WriteFile(m_Root + path, goals.Image()));
        auto database = std::make_unique<UpdatableDatabase>(CString(achievements ? "achievements" : "goals"));
        ASSERT_TRUE(database->Reload(CString(path.c_str())));
        m_Goals->UpdateDatabase(Symbol(achievements ? GoalFactory::kAchievementBucket : GoalFactory::kGoalBucket),
                                *database, true);
        // Kept until TearDown, because the factory was filled from this database and goes on being
        // used after this method returns.
        m_GoalDatabases.push_back(std::move(database));
    }

    const ObjectType* Type(const char* id) const { return ObjectFactory::GetInstance()->GetObjectType(Symbol(id)); }
    const Action* FindAction(const char* id) const { return m_Actions->GetAction(Symbol(id)); }
    const Goal* Definition(const char* id) const { return m_Goals->GetGoal(Symbol(id)); }

    // The save's goal lists.
    GoalList& Lists() { return Game().GetGoalList(); }
    // Gives the save `count` main and parallel slots, free.
    void MakeSlots(int mainSlots, int parallelSlots)
    {
        serialization::Object root = Game().GetRoot();
        for (const auto& [key, count] : { std::pair<const char*, int>("goal_data", mainSlots),
                                          std::pair<const char*, int>("parallel_goal_data", parallelSlots) }) {
            serialization::Object data = root.GetOrCreateObject(key);
            serialization::Array slots =
                data.GetOrCreateArray("goal_list", serialization::FieldType(serialization::TYPE_OBJECT, 0), count);
            // GetOrCreateArray may return an array the template already had, with another length,
            // so the size is set explicitly.
            slots.Resize(count);
            // An empty goalid marks a slot as free; writing it to each slot also drops goals the
            // template had there.
            for (int slot = 0; slot < count; ++slot)
                slots.GetOrCreateObject(slot).Set("goalid", Symbol());
        }
        // The loop edits only the stored tree, so the save's goals are made from it afterwards.
        // The keeper asks the save for its lists on each call and so needs no rebuilding.
        Game().GetGoals().MakeGoalList(root);
    }
    // Order and repeats are kept, so a goal completed twice shows up twice.
    std::vector<std::string> Completed() const
    {
        std::vector<std::string> texts;
        for (const Symbol& event : m_Scene.m_CompletedEvents)
            texts.emplace_back(event.c_str());
        return texts;
    }

    // Declared before the keeper, so it is constructed and registered first and destroyed after
    // it.
    GoalChecksScene m_Scene;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<GoalKeeper> m_Keeper;
    std::unique_ptr<GoalFactory> m_Goals;

private:
    // Declared after m_Goals, so plain member destruction would free these first; TearDown resets
    // the factory explicitly before it clears them.
    std::vector<std::unique_ptr<UpdatableDatabase>> m_GoalDatabases;
    std::unique_ptr<ActionFactory> m_Actions;
    ActionFactory* m_PreviousActions = nullptr;
    GoalFactory* m_PreviousGoals = nullptr;
    int32_t m_PreviousVariance = 0;
};

} // namespace qf::app::test
