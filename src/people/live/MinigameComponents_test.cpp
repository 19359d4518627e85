// The hobby tap games on a small lot with real collectibles and object
// types: the tap rule, the doll, the leaping fish (with the fish model's own
// animation data), the ghost, the draws of finds and ghosts, diving medals,
// the fashion designer's ideas and the random animation's blend flag.
#include "people/live/LooksTestLot.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "TestSupport.h"
#include "data/DataTableTestSupport.h"
#include "definitions/Phase.h"
#include "definitions/StoredEnumTestSupport.h"
#include "game/Random.h"
#include "goals/Collectibles.h"
#include "goals/IGoalKeeper.h"
#include "people/live/DivingHobby.h"
#include "people/live/DollComponent.h"
#include "people/live/FashionDesignComponent.h"
#include "people/live/FashionDesignData.h"
#include "people/live/FishyComponent.h"
#include "people/live/GhostComponent.h"
#include "people/live/GhostData.h"
#include "people/live/PathfindComponent.h"
#include "people/live/RandomAnimComponent.h"
#include "qf/serialization/Array.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "symbols/Tweaks.h"
#include "world/model/AnimData3D.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldview/ui/IconLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// The goals a find or a finished game reaches, and the goals the keeper holds.
class MinigameKeeper final : public IGoalKeeper {
public:
    // The overload that takes a symbol records nothing, so the expected lists in the tests hold
    // just the checks made with an object type.
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    void CheckGoalComplete(const ObjectType* type, GoalType kind) override
    {
        // An entry is the type's id, a space and the number of the goal kind, such as
        // "OBJECT_FISH_DUMMY 37". A null type is written as "null", so a failed cast to ObjectType
        // shows up in the comparison instead of crashing here.
        m_Checked.push_back(std::string(type ? type->GetID().c_str() : "null") + " " + std::to_string(int(kind)));
    }
    bool HasGoal(const Symbol& goal) const override { return m_Goals.count(goal.c_str()) != 0; }

    // Kept in call order, so comparing the whole list also checks that a find is reported before
    // the finished game.
    std::vector<std::string> m_Checked;
    std::set<std::string> m_Goals;
};

// The array gets its full length when it is created, because the values are then set by index and
// not appended.
serialization::Array FloatArray(serialization::Object parent, const char* key, std::initializer_list<float> values)
{
    serialization::Array array =
        parent.GetOrCreateArray(key, serialization::FieldType(serialization::TYPE_FLOAT, 0), int(values.size()));
    int index = 0;
    for (float value : values)
        array.Set(index++, value);
    return array;
}

// One collection of the test's database: its sets' item ids, in order.
serialization::Object AddCollection(serialization::Array collections, const char* hobby,
                                    std::initializer_list<std::initializer_list<const char*>> sets)
{
    serialization::Object collection = AppendObject(collections);
    // The id is built from the hobby, so "HOBBY_FISHING" becomes "COLLECTION_HOBBY_FISHING".
    collection.Set("collectionid", Symbol((std::string("COLLECTION_") + hobby).c_str()));
    collection.Set("hobby", Symbol(hobby));
    // Left empty here and filled by AddItem, which fetches this array by its key. It has to exist
    // before the first item is added.
    ObjectArray(collection, "hobby_items");
    serialization::Array setArray = ObjectArray(collection, "sets");
    for (const auto& items : sets) {
        serialization::Object set = AppendObject(setArray);
        // A set holds ids alone. The data of an item is added separately through AddItem under the
        // same id, so a new item needs an entry in both places.
        serialization::Array ids =
            set.GetOrCreateArray("items", serialization::FieldType(serialization::TYPE_SYMBOL, 0), int(items.size()));
        int index = 0;
        for (const char* id : items)
            ids.Set(index++, Symbol(id));
    }
    return collection;
}

// An item of the collection; its mini-game data goes into the returned
// "extra" object, where the content keeps it.
serialization::Object AddItem(serialization::Object collection, const char* id)
{
    serialization::Object item = AppendObject(collection.GetArray("hobby_items"));
    item.Set("itemid", Symbol(id));
    // Created even when the caller drops the result. Such an item has an empty "extra" object, and
    // reads from it give the defaults: 1 spawn ticket and a dummy fish chance of 0.
    return item.GetOrCreateObject("extra");
}

class MinigameComponents : public LooksTestLot {
protected:
    // Puts the save, the scene and the goal keeper in place, loads the types and collectibles from
    // files in a temporary folder, and then writes the actions. The engine, the collectibles
    // instance and the ghost speed tweak are state outside the fixture, so whatever is set here
    // needs its counterpart in TearDown.
    void SetUp() override
    {
        LooksTestLot::SetUp();
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        m_Scene.m_Goals = &m_Keeper;
        m_Root = zt::MakeTempDir("minigames");
        WriteObjectTypes();
        WriteCollectibles();
        Collectibles::m_Instance = &m_Collectibles;
        // The old value is kept for TearDown. The factor 0.5 differs from 1 on purpose of the
        // ghost test: a speed that missed the factor, or got it twice, would not match.
        m_TweakBefore = Tweaks::MOVE_SPEED_GHOST;
        Tweaks::MOVE_SPEED_GHOST = 0.5f;

        // Index 1 is PHASE_COMPETE, the phase behind the walk, so the label sits on the phase that
        // follows PHASE_WALK_TO.
        Add("ACTION_DOLL_RUNAROUND", {"PHASE_WALK_TO", "PHASE_COMPETE"})[1].Set("label", Symbol("find_exit"));
        Add("ACTION_DOLL_TAPPED", {"PHASE_COMPETE"});
        Add("ACTION_DOLL_CAUGHT", {"PHASE_COMPETE"});
        Add("ACTION_DOLL_ESCAPE", {"PHASE_COMPETE"});
        // PHASE_CHANGESTATE is the woodworker's wait. The second phase gives the action somewhere
        // to go once the wait ends, and the doll test tells the end of the wait by the changed
        // phase id.
        Add("ACTION_WOODWORKING_DOLL_CATCHING", {"PHASE_CHANGESTATE", "PHASE_COMPETE"});
        Add("ACTION_BEAFISH", {"PHASE_COMPETE", "PHASE_COMPETE"});
        Add("ACTION_BEAFISH_TAPPED", {"PHASE_COMPETE"});
        Add("ACTION_BEAFISH_CAUGHT", {"PHASE_COMPETE"});
        Add("ACTION_FISHING", {"PHASE_COMPETE"});
        Add("ACTION_GHOST_RUN", {"PHASE_COMPETE", "PHASE_COMPETE"});
        Add("ACTION_GHOST_CAUGHT", {"PHASE_COMPETE"});
        Add("ACTION_TEST_DIVE_SPECIAL", {"PHASE_DIVE_SPECIAL", "PHASE_COMPETE"});
        serialization::Array variations = ObjectArray(
            PeopleTestActions::PhaseExtra(Add("ACTION_TEST_RANDOM", {"PHASE_RANDOMANIM"})[0]), "anim_variations");
        // The variation that does not blend sits in the middle, so a lookup that is off by one in
        // either direction gives a different answer for it.
        for (bool blends : {true, false, true})
            AppendObject(variations).Set("magic_blending", blends);
        // A ghost's scare ignores taps through its parent; the calm child
        // says otherwise for itself.
        PeopleTestActions::Extra(m_Actions.Add("ACTION_GHOST_SCARE")).Set("ignore_ghost_taps", true);
        // This child sets no "ignore_ghost_taps" of its own, so its answer has to come from the
        // parent. The parent gets no phase, as the tests begin just the two children.
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_GHOST_SCARE_WALL", {}, "ACTION_GHOST_SCARE"), "PHASE_COMPETE",
                                    -1);
        serialization::Object calm = m_Actions.Add("ACTION_GHOST_SCARE_CALM", {}, "ACTION_GHOST_SCARE");
        PeopleTestActions::Extra(calm).Set("ignore_ghost_taps", false);
        PeopleTestActions::AddPhase(calm, "PHASE_COMPETE", -1);
        // Comes after the last action has been added, so that the loaded actions include them all.
        Load();
    }
    void TearDown() override
    {
        // Undoes SetUp while the fixture's members still exist. The global pointers to the
        // collectibles, the scene and the save are cleared here, since they would otherwise point
        // at members of a fixture that is gone by the next test.
        Tweaks::MOVE_SPEED_GHOST = m_TweakBefore;
        for (const qf::Ref<ZebObject>& actor : m_Scene.m_Actors)
            actor->SetModel(nullptr);
        // The forced medal is static state and would carry over into later tests, so it is reset
        // after each test and not just after the diving one.
        DivingHobby::SetDebugForceMedal(Symbol());
        Collectibles::m_Instance = nullptr;
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        LooksTestLot::TearDown();
        std::filesystem::remove_all(m_Root);
    }

    // Abstract types come first because the others name them as parents. The parent is what makes
    // a type a doll, a ghost or a leaping fish: OBJECT_CHAIR_CARVED has none and so can be found
    // but not chased.
    void WriteObjectTypes()
    {
        ObjectsDatabaseBuilder types;
        for (const char* abstract : {"OBJECT_ABSTRACT_DOLL", "OBJECT_ABSTRACT_GHOST", "OBJECT_ABSTRACT_AUTONOMOUS_FISH"})
            types.AddType(abstract);
        types.AddType("OBJECT_DOLL_A", "OBJECT_ABSTRACT_DOLL");
        types.AddType("OBJECT_DOLL_B", "OBJECT_ABSTRACT_DOLL");
        // The unlock event has not happened in these tests, so the type counts as locked. The same
        // holds for OBJECT_GHOST_LOCKED below.
        types.AddType("OBJECT_DOLL_LOCKED", "OBJECT_ABSTRACT_DOLL").Set("unlock_event", Symbol("EVENT_NOT_YET"));
        types.AddType("OBJECT_CHAIR_CARVED");
        // The mesh is what GetSupportModelFor is expected to return for this fish. The trout has
        // neither mesh nor parent and gives an empty name.
        types.AddType("OBJECT_FISH_DUMMY", "OBJECT_ABSTRACT_AUTONOMOUS_FISH").Set("mesh", "fish_dummy.m3g");
        types.AddType("OBJECT_FISH_TROUT");
        types.AddType("OBJECT_FISH_BOOT");
        types.AddType("OBJECT_GHOST_FAST", "OBJECT_ABSTRACT_GHOST");
        types.AddType("OBJECT_GHOST_PLAIN", "OBJECT_ABSTRACT_GHOST");
        types.AddType("OBJECT_GHOST_LOCKED", "OBJECT_ABSTRACT_GHOST").Set("unlock_event", Symbol("EVENT_NOT_YET"));
        // Has a type but no entry in the ghost collection, which is the case where the ghost data
        // has no item to read.
        types.AddType("OBJECT_GHOST_UNLISTED", "OBJECT_ABSTRACT_GHOST");
        types.AddType("OBJECT_GHOST_BROKEN", "OBJECT_ABSTRACT_GHOST");
        types.AddType("OBJECT_MEDAL_GOLD");
        types.AddType("OBJECT_MEDAL_PLAIN");
        types.AddType("OBJECT_DESIGN_A");
        ASSERT_TRUE(zt::WriteFile(m_Root + "/objects.sb", types.Image()));
        ASSERT_TRUE(m_Types.GetObjectsDatabase().Reload(CString(("@" + m_Root + "/objects.sb").c_str())));
    }

    void WriteCollectibles()
    {
        serialization::Database database;
        serialization::Array collections = ObjectArray(database.GetRoot(), "collections");

        // With tickets 0 for the doll, 5 for the chair and the locked doll left out, the ticket
        // draw can come out just one way, as the chair. Any doll found must therefore have come
        // through the goal's own choice.
        serialization::Object wood = AddCollection(
            collections, "HOBBY_WOODWORKING", {{"OBJECT_DOLL_A", "OBJECT_DOLL_LOCKED", "OBJECT_CHAIR_CARVED"}});
        AddItem(wood, "OBJECT_DOLL_A").Set<int32_t>("spawn_tickets", 0);
        AddItem(wood, "OBJECT_DOLL_LOCKED");
        AddItem(wood, "OBJECT_CHAIR_CARVED").Set<int32_t>("spawn_tickets", 5);

        // The trout's chance of 100 and the boot's missing one, which reads as 0, make the random
        // roll certain both ways, so the test needs no seed.
        serialization::Object fish =
            AddCollection(collections, "HOBBY_FISHING", {{"OBJECT_FISH_TROUT", "OBJECT_FISH_BOOT"}});
        AddItem(fish, "OBJECT_FISH_TROUT").Set<int32_t>("dummyfish_chance", 100);
        AddItem(fish, "OBJECT_FISH_BOOT");

        serialization::Object ghosts = AddCollection(
            collections, "HOBBY_GHOSTHUNTER",
            {{"OBJECT_GHOST_FAST", "OBJECT_GHOST_PLAIN", "OBJECT_GHOST_LOCKED", "OBJECT_GHOST_BROKEN"}});
        // Has no "spawn_tickets" and so weighs 1. Against the plain ghost's 3 and the broken one's
        // 0, that is 1 ticket of 4.
        serialization::Object fast = AddItem(ghosts, "OBJECT_GHOST_FAST");
        // The length of this list is also the number of taps the ghost takes: three speeds make
        // three taps.
        FloatArray(fast, "tap_speeds", {1.0f, 1.5f, 2.0f});
        fast.Set("base_speed", 2.0f);
        fast.Set("actionid", Symbol("ACTION_GHOST_RUN"));
        fast.Set("tap_effect_id", Symbol("FX_GHOST_TAP"));
        fast.Set("death_effect_id", Symbol("FX_GHOST_DEATH"));
        AddItem(ghosts, "OBJECT_GHOST_PLAIN").Set<int32_t>("spawn_tickets", 3);
        // The large number makes a mistake plain: if locked ghosts were not filtered out, this one
        // would hold 50 of 54 tickets and win most draws.
        AddItem(ghosts, "OBJECT_GHOST_LOCKED").Set<int32_t>("spawn_tickets", 50);
        // Damaged data: speeds that are no finite number and negative tickets.
        serialization::Object broken = AddItem(ghosts, "OBJECT_GHOST_BROKEN");
        broken.Set("base_speed", std::numeric_limits<float>::infinity());
        // The first speed is no number and counts 1, the second is valid. With the infinite base
        // also counted as 1, the speeds are 1 x 1 = 1 and 1 x 2 = 2.
        FloatArray(broken, "tap_speeds", {std::numeric_limits<float>::quiet_NaN(), 2.0f});
        broken.Set<int32_t>("spawn_tickets", -5);

        serialization::Object diving =
            AddCollection(collections, "HOBBY_DIVING", {{"OBJECT_MEDAL_GOLD", "OBJECT_MEDAL_PLAIN"}});
        serialization::Object gold = AddItem(diving, "OBJECT_MEDAL_GOLD");
        gold.Set("animation", Symbol("ANIM_DIVE_GOLD"));
        gold.Set("effect", "SPAWN_EFFECT_GOLD");
        // A listed medal without an animation or effect. It yields empty names, unlike a medal
        // that is not listed at all, which yields the default dive and splash.
        AddItem(diving, "OBJECT_MEDAL_PLAIN");

        serialization::Object fashion = AddCollection(collections, "HOBBY_FASHION_DESIGNER", {{"OBJECT_DESIGN_A"}});
        AddItem(fashion, "OBJECT_DESIGN_A");
        // The fashion settings hang on the collection itself, not on one of its items as for the
        // other hobbies.
        serialization::Object extra = fashion.GetOrCreateObject("extra");
        extra.Set<int32_t>("max_taps", 3);
        extra.Set<int32_t>("fail_count", 3);
        FloatArray(extra, "spin_speeds", {0.5f, 0.75f, 1.25f});

        ASSERT_TRUE(zt::WriteFile(m_Root + "/collectibles.sb", DatabaseImage(database)));
        ASSERT_TRUE(m_Collectibles.Reload(CString(("@" + m_Root + "/collectibles.sb").c_str())));
    }

    // Reads the count from the save and not from the collectibles, so it shows that a find was
    // really recorded.
    int Found(const char* id) { return m_Save->GetCollections().GetCollectibleCount(Symbol(id)); }

    // The fish model's animation data as the content publishes it, and the
    // frames of its leap's tap window.
    std::shared_ptr<AnimData3D> FishData(int& on, int& off)
    {
        auto data = std::make_shared<AnimData3D>();
        EXPECT_TRUE(data->Load(std::string("@") + ZT_PUBLISHED_CONTENT_DIR + "/models/fish_dummy.bin"));
        // Both start at -1, so a trigger missing from the file is told apart from one at frame 0.
        // The window test asserts on this before it uses the frames.
        on = off = -1;
        for (const auto& trigger : data->GetChannel(Symbol(ANIM_FISH_LEAP)).m_Triggers) {
            if (trigger->m_Id == "TAPPABLE_ON")
                on = trigger->m_AtFrame;
            else if (trigger->m_Id == "TAPPABLE_OFF")
                off = trigger->m_AtFrame;
        }
        return data;
    }
    // Gives the fish a model playing the clip at the frame's last millisecond.
    void PlayAt(ZebObject& fish, const std::shared_ptr<AnimData3D>& data, const char* anim, int frame)
    {
        // A fish that already has a model with this data keeps it, and just the clip and the time
        // are moved. Otherwise a new model is made, and m_Models holds a reference to it because
        // the fish is handed a bare pointer.
        if (!fish.GetModel() || fish.GetModel()->GetAnimData() != data) {
            m_Models.push_back(midp::ReferenceCountedPointer<Model>(new Model()));
            m_Models.back()->SetAnimData(data);
            fish.SetModel(m_Models.back().get());
        }
        AnimPlayer3D& player = *fish.GetModel()->GetAnimPlayer();
        player.m_CurrentAnim = Symbol(anim);
        // The last millisecond still belongs to the frame. With a frame length of 40, frame 10
        // gives 10 x 40 + 40 - 1 = 439, and one more would be frame 11. This checks that the whole
        // of the window's last frame counts.
        player.m_Time = frame * player.m_FrameLength + player.m_FrameLength - 1;
    }
    // Looks through the whole queue, so it also finds an action that waits behind the current one,
    // where ActionOf would name another.
    static bool Queued(const ZebObject& person, const char* action)
    {
        for (const auto& entry : person.GetActionQueue())
            if (entry->m_Action && entry->m_Action->GetID() == Symbol(action))
                return true;
        return false;
    }

    // An actor of the type running the action at its first phase.
    qf::Ref<ZebObject> Actor(const char* id, const char* type, const char* action, const Tile& tile = Tile(5, 5, 0))
    {
        qf::Ref<ZebObject> actor = MakeZeb(id, type, tile);
        // With a null action the actor is placed in the scene and begins nothing.
        if (action)
            Begin(*actor, action);
        return actor;
    }

    TestAppEngine m_Engine;
    // An empty database without the usual initialisation, so the counts of finds start from
    // nothing in each test.
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit{});
    MessageBoxTestApplication m_App{true, true};
    MinigameKeeper m_Keeper;
    ObjectFactory m_Types;
    Collectibles m_Collectibles;
    std::string m_Root;
    float m_TweakBefore = 0.0f;
    // Filled by PlayAt. The references last until the fixture is destroyed, which is after
    // TearDown has taken the models off the scene's actors.
    std::vector<midp::ReferenceCountedPointer<Model>> m_Models;
};

// A game that tells what the tap rule asks of it, with the tap count each
// call saw.
class ScriptedGame final : public MinigameComponent {
public:
    // The answer to IsTappable is fixed for the whole game, so the limit alone decides what each
    // tap leads to.
    ScriptedGame(int maxTaps, bool tappable) : MinigameComponent(maxTaps), m_Tappable(tappable) {}
    void OnActorCaught(ZebObject*) override { Note("caught"); }
    void OnActorEscape(ZebObject*) override { Note("escape"); }
    bool IsTappable(ZebObject*) override { return m_Tappable; }
    void RemoveActor(ZebObject*) override { Note("remove"); }
    void WhenTapped(ZebObject*) override { Note("when"); }
    void StartCaughtAction(ZebObject*) override { Note("caught-action"); }
    void StartTappedAction(ZebObject*) override { Note("tapped-action"); }
    // An entry joins the call and the count at that moment, such as "when@0". That makes the place
    // of the increment visible: the hook sees the old count, the actions the new one.
    void Note(const char* what) { m_Calls.push_back(std::string(what) + "@" + std::to_string(GetTapCount())); }

    bool m_Tappable;
    std::vector<std::string> m_Calls;
};

TEST(MinigameTapRule, TapsAreCountedAfterTheGameSawThemAndOnlyWhileTappable)
{
    struct Case {
        const char* name;
        int maxTaps;
        bool tappable;
        int taps;
        std::vector<std::string> calls;
    };
    // In the third case the limit is 1. The first tap is seen at 0 and caught at 1, and the next
    // two find the limit reached, so they remove the actor without reaching the hook or raising
    // the count. With a limit of 0 that happens at the first tap.
    const Case cases[] = {
        {"not tappable", 2, false, 3, {}},
        {"two of two", 2, true, 2, {"when@0", "tapped-action@1", "when@1", "caught-action@2"}},
        {"a tap after the limit removes", 1, true, 3, {"when@0", "caught-action@1", "remove@1", "remove@1"}},
        {"no taps allowed", 0, true, 1, {"remove@0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGame game(c.maxTaps, c.tappable);
        // A null actor is enough, since OnTapped just passes it on and none of the scripted
        // overrides reads it.
        for (int i = 0; i < c.taps; ++i)
            game.OnTapped(nullptr);
        EXPECT_EQ(game.m_Calls, c.calls);
    }
}

TEST_F(MinigameComponents, AFishIsTappableOnlyInsideItsLeapsWindowOfTheModelsOwnFile)
{
    int on = 0;
    int off = 0;
    const std::shared_ptr<AnimData3D> data = FishData(on, off);
    // The cases below are built from these two frames, so a window missing from the file has to
    // stop the test here.
    ASSERT_GE(on, 0);
    ASSERT_LT(on, off);

    qf::Ref<ZebObject> fish = MakeZeb("FISH", "OBJECT_FISH_DUMMY");
    FishyComponent game;
    EXPECT_FALSE(game.IsTappable(fish.get())) << "no model";
    struct Case {
        const char* anim;
        int frame;
        bool tappable;
    };
    // Both ends belong to the window: the frames at on and off are tappable, their outer
    // neighbours are not. The swim case uses a frame number from within the window, so there the
    // clip's name alone must turn the tap down.
    const Case cases[] = {
        {"ANIM_FISH_LEAP", on - 1, false}, {"ANIM_FISH_LEAP", on, true},       {"ANIM_FISH_LEAP", off, true},
        {"ANIM_FISH_LEAP", off + 1, false}, {"ANIM_FISH_SWIM", on + 1, false},
    };
    for (const Case& c : cases) {
        PlayAt(*fish, data, c.anim, c.frame);
        EXPECT_EQ(game.IsTappable(fish.get()), c.tappable) << c.anim << " " << c.frame;
    }
    // A tap between leaps does nothing at all.
    PlayAt(*fish, data, "ANIM_FISH_LEAP", off + 1);
    // The tap stops at IsTappable, before the hook and the count, so it costs the player nothing
    // and brings no treasure.
    game.OnTapped(fish.get());
    EXPECT_EQ(game.GetTapCount(), 0);
    EXPECT_TRUE(m_Scene.m_Watched.empty());
    fish->SetModel(nullptr);
}

TEST_F(MinigameComponents, AFishTappedThreeTimesIsTappedTwiceThenCaughtForItsFisher)
{
    int on = 0;
    int off = 0;
    const std::shared_ptr<AnimData3D> data = FishData(on, off);
    // The fisher is handed to the fish's action as its first argument. The caught action has to
    // carry it on, which is checked at the third tap.
    qf::Ref<ZebObject> fisher = Actor("FISHER", "OBJECT_ADULT", "ACTION_FISHING");
    qf::Ref<ZebObject> fish = MakeZeb("FISH", "OBJECT_FISH_DUMMY");
    // The component is not set by the test. It comes with the type, so this shows that a type
    // under the autonomous fish gets the fish game.
    ASSERT_NE(dynamic_cast<FishyComponent*>(fish->GetCreatureComponent()), nullptr);
    Begin(*fish, "ACTION_BEAFISH", fisher.get());

    const char* const expected[] = {"ACTION_BEAFISH_TAPPED", "ACTION_BEAFISH_TAPPED", "ACTION_BEAFISH_CAUGHT"};
    for (size_t tap = 0; tap < 3; ++tap) {
        SCOPED_TRACE(tap);
        // The clip is put back into the window before each tap, as the tap would be ignored if the
        // leap were not at a tappable frame.
        PlayAt(*fish, data, "ANIM_FISH_LEAP", on);
        fish->GetCreatureComponent()->OnTapped(fish.get());
        EXPECT_EQ(ActionOf(*fish), Symbol(expected[tap]));
        EXPECT_EQ(m_Scene.m_Watched.size(), tap + 1) << "a treasure for each tap";
        // Holds for the third tap as well: the tap starts the caught action, and the goals hear of
        // the game once that action ends.
        EXPECT_TRUE(m_Keeper.m_Checked.empty());
        // The tapped leap plays out and the fish leaps again; the caught one
        // ends the game.
        if (tap == 2) {
            EXPECT_EQ(fish->GetZebActionArg1(), fisher.get());
        }
        // Ends the action the tap started. After the first two taps the fish can be tapped again,
        // after the third the game is complete and the fish is killed.
        fish->EndZebAction();
    }
    EXPECT_EQ(m_Keeper.m_Checked, std::vector<std::string>{"OBJECT_FISH_DUMMY 37"});
    EXPECT_EQ(m_Scene.m_Killed, std::vector<std::string>{"FISH"});
    EXPECT_EQ(FishyComponent::GetSupportModelFor(Symbol("OBJECT_FISH_DUMMY")), "fish_dummy.m3g");
    EXPECT_EQ(FishyComponent::GetSupportModelFor(Symbol("OBJECT_FISH_TROUT")), "");
    fish->SetModel(nullptr);
}

TEST_F(MinigameComponents, AGhostSpeedsUpByItsTapSpeedsAndIsCaughtAtItsLastTap)
{
    qf::Ref<ZebObject> ghost = Actor("GHOST", "OBJECT_GHOST_FAST", "ACTION_GHOST_RUN");
    auto* game = dynamic_cast<GhostComponent*>(ghost->GetCreatureComponent());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetMaxTaps(), 3);
    EXPECT_EQ(game->GetRunaroundAction(ghost.get()), Symbol("ACTION_GHOST_RUN"));
    EXPECT_EQ(game->GetGhostDeathEffect(ghost.get()), Symbol("FX_GHOST_DEATH"));

    // Speeds are base 2 x the tap speed; the tap sees the count before it.
    const float speeds[] = {2.0f * 0.5f, 3.0f * 0.5f, 4.0f * 0.5f};
    // The base is 2 and the factor 0.5, so the tap speeds 1, 1.5 and 2 give 1, 1.5 and 2. The
    // first tap leaves the speed as it was, because the hook sees count 0 and picks the first
    // entry again.
    EXPECT_FLOAT_EQ(game->GetMovementSpeed(), 2.0f * 0.5f);
    EXPECT_FLOAT_EQ(ghost->GetMovementSpeed(), game->GetMovementSpeed()) << "the pace is applied once";
    for (int tap = 0; tap < 3; ++tap) {
        SCOPED_TRACE(tap);
        // A ghost that still shows its tapped animation takes no taps, so the animation is cleared
        // to let the next tap through.
        ghost->m_CurrentAnim = Symbol();
        game->OnTapped(ghost.get());
        EXPECT_FLOAT_EQ(game->GetMovementSpeed(), speeds[tap]);
        // The speed has to reach the pathfinder too, and at once, not just the value the game
        // reports.
        EXPECT_FLOAT_EQ(ghost->GetPathfindComponent()->m_Speed, speeds[tap]);
        EXPECT_EQ(m_Scene.m_Watched.size(), size_t(tap + 1));
    }
    // The caught action is looked for in the queue, as it need not be the current one right after
    // the tap.
    EXPECT_TRUE(Queued(*ghost, "ACTION_GHOST_CAUGHT"));

    // Hidden first, so that the check below sees a change and not the state the layer happened to
    // start in.
    m_Scene.GetIconLayer()->ToggleMapObjectIcons(IconLayer::kIconsHidden);
    game->OnActorCaught(ghost.get());
    EXPECT_EQ(Found("OBJECT_GHOST_FAST"), 1);
    // The find's goal check (29), then the finished game's (37).
    EXPECT_EQ(m_Keeper.m_Checked, (std::vector<std::string>{"OBJECT_GHOST_FAST 29", "OBJECT_GHOST_FAST 37"}));
    EXPECT_EQ(m_Scene.m_Killed, std::vector<std::string>{"GHOST"});
    EXPECT_EQ(m_Scene.GetIconLayer()->GetMapObjectIconState(), IconLayer::kIconsEnabled);
}

TEST_F(MinigameComponents, GhostDataDefaultsAndTapsIgnoredByTheNearestActionThatSays)
{
    struct Case {
        const char* type;
        int maxTaps;
        float secondSpeed;
    };
    // No item: 3 taps at 1; an item without tap speeds: none, at its 1.
    const Case cases[] = {
        {"OBJECT_GHOST_UNLISTED", 3, 1.0f}, {"OBJECT_GHOST_PLAIN", 0, 1.0f}, {"OBJECT_GHOST_FAST", 3, 3.0f},
        {"OBJECT_GHOST_BROKEN", 2, 2.0f}};
    // An unlisted ghost and a listed one without speeds differ in their taps, 3 against 0, though
    // both move at 1.
    for (const Case& c : cases) {
        const ObjectType* type = m_Types.GetObjectType(Symbol(c.type));
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(GhostData::GetMaxTaps(type), c.maxTaps) << c.type;
        EXPECT_FLOAT_EQ(GhostData::GetMovementSpeed(type, 1), c.secondSpeed) << c.type;
        // Index 7 lies past each list and counts as a tap speed of 1, so the base speed remains: 2
        // for the fast ghost and 1 for the others.
        EXPECT_FLOAT_EQ(GhostData::GetMovementSpeed(type, 7), c.type == std::string("OBJECT_GHOST_FAST") ? 2.0f : 1.0f);
        EXPECT_FLOAT_EQ(GhostData::GetMovementSpeed(type, 0), c.type == std::string("OBJECT_GHOST_FAST") ? 2.0f : 1.0f)
            << "a speed that is no finite number counts 1";
    }

    struct TapCase {
        const char* action;
        const char* anim;
        bool tappable;
    };
    const TapCase taps[] = {
        {"ACTION_GHOST_RUN", "ANIM_IDLE", true},
        {"ACTION_GHOST_RUN", "ANIM_TAPPED", false},
        {"ACTION_GHOST_SCARE_WALL", "ANIM_IDLE", false},
        {"ACTION_GHOST_SCARE_CALM", "ANIM_IDLE", true},
    };
    // Each case begins a new ghost, since the answer depends on both the action it runs and the
    // animation it shows. Either can turn the tap down by itself.
    for (const TapCase& t : taps) {
        qf::Ref<ZebObject> ghost = Actor("GHOST", "OBJECT_GHOST_FAST", t.action);
        ghost->m_CurrentAnim = Symbol(t.anim);
        EXPECT_EQ(ghost->GetCreatureComponent()->IsTappable(ghost.get()), t.tappable) << t.action << " " << t.anim;
        // The next pass makes another ghost with the same id, so the old one is taken out of the
        // scene's people first.
        m_Scene.m_People.clear();
    }

    // A ghost that takes no taps leaves at the first.
    qf::Ref<ZebObject> plain = Actor("PLAIN", "OBJECT_GHOST_PLAIN", "ACTION_GHOST_RUN");
    // The ghost is tappable, but its limit is 0. The tap therefore goes straight to RemoveActor,
    // before the hook, which is why nothing is watched.
    plain->GetCreatureComponent()->OnTapped(plain.get());
    EXPECT_EQ(m_Scene.m_Killed, std::vector<std::string>{"PLAIN"});
    EXPECT_TRUE(m_Scene.m_Watched.empty());
}

TEST_F(MinigameComponents, TheHauntingFractionMovesTheGhostDrawFromTicketsToEvenChances)
{
    struct Case {
        float fraction;
        // The share of the fast ghost (1 ticket of 4) against the plain one
        // (3) and the broken one (negative tickets count 0): each weighs
        // f + (1 - f) x its tickets / 4.
        double fastShare;
    };
    // At 0.5 the fast ghost weighs 0.5 + 0.5 x 1/4 = 0.625, the plain one 0.875 and the broken one
    // 0.5. Together that is 2, so the fast share is 0.3125. At 1 the tickets drop out and three
    // ghosts share evenly.
    const Case cases[] = {{0.0f, 0.25}, {1.0f, 1.0 / 3.0}, {0.5f, 0.625 / 2.0}};
    for (const Case& c : cases) {
        // Seeded anew for each case, so a result does not depend on the cases or tests that ran
        // before it.
        Random::Seed(64);
        std::map<std::string, int> drawn;
        const int draws = 4000;
        for (int i = 0; i < draws; ++i)
            ++drawn[GhostComponent::GetGhostTypeToSpawn(c.fraction).c_str()];
        EXPECT_EQ(drawn.count("OBJECT_GHOST_LOCKED"), 0u) << "a locked ghost never comes";
        EXPECT_EQ(drawn["OBJECT_GHOST_FAST"] + drawn["OBJECT_GHOST_PLAIN"] + drawn["OBJECT_GHOST_BROKEN"], draws);
        if (c.fraction == 0.0f) {
            EXPECT_EQ(drawn["OBJECT_GHOST_BROKEN"], 0) << "no tickets, no chance by tickets";
        }
        // With 4000 draws the standard deviation of the share is below 0.008 in each case, so 0.03
        // leaves room for chance and still tells 0.25 from 0.3125.
        EXPECT_NEAR(double(drawn["OBJECT_GHOST_FAST"]) / draws, c.fastShare, 0.03) << c.fraction;
    }
    // Without collectibles there is nothing to draw from, and the answer is an empty symbol even
    // where tickets do not matter.
    Collectibles::m_Instance = nullptr;
    EXPECT_EQ(GhostComponent::GetGhostTypeToSpawn(1.0f), Symbol());
}

TEST_F(MinigameComponents, WoodworkingDrawsDollsDuringTheMultistoreyGoalOnlyAtACommunityLot)
{
    struct Case {
        const char* name;
        bool goal;
        bool atCommunityLot;
        const char* found;
        bool actor;
    };
    // Tickets give the doll none, so the ticket draw always finds the chair.
    const Case cases[] = {
        {"goal at the community lot", true, true, "OBJECT_DOLL_A", true},
        {"goal elsewhere", true, false, "OBJECT_CHAIR_CARVED", false},
        {"no goal", false, true, "OBJECT_CHAIR_CARVED", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Keeper.m_Goals.clear();
        if (c.goal)
            m_Keeper.m_Goals.insert("PARALLELGOAL_MULTISTOREY_SET1_3");
        m_Scene.m_AtCommunityLot = c.atCommunityLot;
        // Repeated because the choice is random. Each case leaves one possible item: with the goal
        // at the community lot the locked doll and the chair are filtered out, and in the other
        // two the tickets leave the chair.
        for (int i = 0; i < 20; ++i) {
            const Symbol found = MinigameComponent::ChooseCollectible(Symbol(HOBBY_WOODWORKING));
            ASSERT_EQ(found, Symbol(c.found));
            EXPECT_EQ(MinigameComponent::ShouldCreateMinigameActor(Symbol(HOBBY_WOODWORKING), found), c.actor);
        }
    }
    // Fish always leap at 100 percent and never at the default 0; other
    // hobbies never make an actor.
    EXPECT_TRUE(MinigameComponent::ShouldCreateMinigameActor(Symbol(HOBBY_FISHING), Symbol("OBJECT_FISH_TROUT")));
    // The boot stays unlikely in no degree: its chance defaults to 0, so it is reported through
    // OnCollected instead of being caught.
    EXPECT_FALSE(MinigameComponent::ShouldCreateMinigameActor(Symbol(HOBBY_FISHING), Symbol("OBJECT_FISH_BOOT")));
    EXPECT_FALSE(MinigameComponent::ShouldCreateMinigameActor(Symbol(HOBBY_DIVING), Symbol("OBJECT_MEDAL_GOLD")));

    MinigameComponent::OnCollected(Symbol(HOBBY_FISHING), Symbol("OBJECT_FISH_BOOT"));
    EXPECT_EQ(Found("OBJECT_FISH_BOOT"), 1);
}

TEST_F(MinigameComponents, ATappedDollRunsForTheExitAndIsCaughtInFrontOfTheWoodworkerElseEscapes)
{
    // Both ways a doll's game can end are expected to switch this siren off, so it is turned on
    // before each of them.
    qf::Ref<MapObject> siren = PlaceObject("OBJECT_COMMUNITY_CENTER_SIREN");
    qf::Ref<ZebObject> doll = MakeZeb("DOLL", "OBJECT_DOLL_A", Tile(5, 5, 0));
    auto* game = doll->GetDollComponent();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->IsTappable(doll.get())) << "not running around";
    // It runs around towards a far tile.
    std::shared_ptr<ActionData> runaround = MakeEntry("ACTION_DOLL_RUNAROUND", nullptr, 0);
    // The tile is far off, so the doll is still walking when it is tapped instead of having moved
    // on to the next phase.
    runaround->m_ArgTile = Tile(12, 12, 0);
    BeginEntry(*doll, runaround);
    ASSERT_EQ(doll->GetZebPhaseID(), Symbol(PHASE_WALK_TO));
    EXPECT_TRUE(game->IsTappable(doll.get()));
    game->OnTapped(doll.get());
    EXPECT_EQ(ActionOf(*doll), Symbol(ACTION_DOLL_TAPPED));
    // The tapped action is not the run, so a second quick tap on the doll is ignored and does not
    // count.
    EXPECT_FALSE(game->IsTappable(doll.get()));
    EXPECT_FALSE(game->ExceededTapLimit());

    // Nobody in front: off to the window two tiles ahead.
    const Tile ahead = doll->GetTilePositionInFront(2);
    qf::Ref<MapObject> window = PlaceObject("OBJECT_WINDOW_COMMUNITY_CENTER", ahead);
    // The queue is emptied first, so the finish action becomes the front entry and its argument
    // can be read there. The same is done before the second finish below.
    doll->ClearActionQueue();
    game->StartDollFinishAction(doll.get());
    EXPECT_EQ(ActionOf(*doll), Symbol(ACTION_DOLL_ESCAPE));
    EXPECT_EQ(doll->GetActionQueue().front()->m_Arg1.get(), window.get());

    // The woodworker in front catches it.
    qf::Ref<ZebObject> catcher = Actor("WOODWORKER", "OBJECT_ADULT", "ACTION_WOODWORKING_DOLL_CATCHING",
                                       doll->GetTilePositionInFront(1));
    doll->ClearActionQueue();
    game->StartDollFinishAction(doll.get());
    EXPECT_EQ(ActionOf(*doll), Symbol(ACTION_DOLL_CAUGHT));
    // The catcher stands one tile ahead and the window two. With both in place the catcher is
    // chosen, so a woodworker in front comes before the window.
    EXPECT_EQ(doll->GetActionQueue().front()->m_Arg1.get(), catcher.get());
    EXPECT_NE(catcher->GetZebPhaseID(), Symbol(PHASE_CHANGESTATE)) << "the catcher's wait ended";

    siren->TurnOn();
    m_Scene.GetIconLayer()->ToggleMapObjectIcons(IconLayer::kIconsHidden);
    game->OnActorCaught(doll.get());
    EXPECT_EQ(Found("OBJECT_DOLL_A"), 1);
    // Two entries in this order: the find is recorded first, then the game is completed, which
    // also kills the doll.
    EXPECT_EQ(m_Keeper.m_Checked, (std::vector<std::string>{"OBJECT_DOLL_A 29", "OBJECT_DOLL_A 37"}));
    EXPECT_EQ(m_Scene.m_Killed, std::vector<std::string>{"DOLL"});
    EXPECT_TRUE(doll->IsHidden());
    EXPECT_FALSE(siren->GetRuntimeFlag(MapObject::kRuntimeFlagOn));
    EXPECT_EQ(m_Scene.GetIconLayer()->GetMapObjectIconState(), IconLayer::kIconsEnabled);

    // A doll that gets away fails the waiting woodworker's phase and is gone
    // all the same (the first woodworker has left the lot).
    m_Scene.m_People.erase(std::find(m_Scene.m_People.begin(), m_Scene.m_People.end(), catcher.get()));
    // Stands at a distance from the runaway doll, so ending the wait cannot depend on being in
    // front of it.
    qf::Ref<ZebObject> waiting = Actor("WAITING", "OBJECT_ADULT", "ACTION_WOODWORKING_DOLL_CATCHING", Tile(2, 2, 0));
    ASSERT_EQ(waiting->GetZebPhaseID(), Symbol(PHASE_CHANGESTATE));
    // A different doll type from the caught one, so its count of 0 is not mixed up with the find
    // recorded above.
    qf::Ref<ZebObject> runaway = MakeZeb("RUNAWAY", "OBJECT_DOLL_B", Tile(9, 9, 0));
    siren->TurnOn();
    runaway->GetDollComponent()->OnActorEscape(runaway.get());
    EXPECT_NE(waiting->GetZebPhaseID(), Symbol(PHASE_CHANGESTATE));
    EXPECT_EQ(Found("OBJECT_DOLL_B"), 0);
    EXPECT_EQ(m_Scene.m_Killed, (std::vector<std::string>{"DOLL", "RUNAWAY"}));
    EXPECT_TRUE(runaway->IsHidden());
    EXPECT_FALSE(siren->GetRuntimeFlag(MapObject::kRuntimeFlagOn));
}

TEST_F(MinigameComponents, DivingMedalsFallBackToTheDefaultDiveAndSplashAndAForcedMedalWins)
{
    struct Case {
        const char* medal;
        const char* anim;
        const char* effect;
    };
    const Case cases[] = {
        {"OBJECT_MEDAL_GOLD", "ANIM_DIVE_GOLD", "SPAWN_EFFECT_GOLD"},
        {"OBJECT_MEDAL_PLAIN", "", ""},
        {"OBJECT_NO_MEDAL", "ANIM_DIVE_2", "SPAWN_EFFECT_SPLASH_LARGE"},
        {"", "ANIM_DIVE_2", "SPAWN_EFFECT_SPLASH_LARGE"},
    };
    // An unlisted medal and an empty one both get the defaults, while the listed plain medal keeps
    // its empty names. The fallback thus depends on the item being there, not on its fields being
    // filled.
    for (const Case& c : cases) {
        EXPECT_EQ(DivingHobby::GetAnimationForMedal(Symbol(c.medal)), Symbol(c.anim)) << c.medal;
        EXPECT_EQ(DivingHobby::GetEffectForMedal(Symbol(c.medal)), Symbol(c.effect)) << c.medal;
    }

    DivingHobby::SetDebugForceMedal(Symbol("OBJECT_MEDAL_PLAIN"));
    qf::Ref<ZebObject> diver = MakeZeb("DIVER");
    // Beginning the action runs its first phase, PHASE_DIVE_SPECIAL, which leaves the medal in the
    // action's fourth argument. The forced medal makes that choice certain.
    Begin(*diver, "ACTION_TEST_DIVE_SPECIAL");
    EXPECT_EQ(diver->GetZebActionArg4(), Symbol("OBJECT_MEDAL_PLAIN"));
}

TEST_F(MinigameComponents, FashionIdeasMakeADesignOrEndTheAttemptAndSetTheSpinSpeed)
{
    struct Case {
        const char* name;
        std::vector<int> results;
        // After each tap: whether the attempt ended, and with a design.
        std::vector<std::pair<bool, bool>> ended;
        float spinAfter;
    };
    // Result 0 counts as a good idea and 1 as a bad one; 7 counts as neither. In the second case
    // the third bad idea comes at the fourth tap and ends the attempt without a design. In the
    // third, two good ideas move the speed index to 2, which is 1.25.
    const Case cases[] = {
        {"three good ideas", {0, 0, 0}, {{false, false}, {false, false}, {true, true}}, 0.5f},
        {"three bad ideas", {1, 0, 1, 1}, {{false, false}, {false, false}, {false, false}, {true, false}}, 0.5f},
        {"two good ideas and another result", {0, 7, 0}, {{false, false}, {false, false}, {false, false}}, 1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qf::Ref<ZebObject> designer = MakeZeb("DESIGNER");
        FashionDesignComponent fashion(designer.get());
        EXPECT_FLOAT_EQ(fashion.GetSpinSpeed(), 0.5f);
        // The save is shared by the cases, so the finds are compared with the count from before
        // this one.
        const int foundBefore = Found("OBJECT_DESIGN_A");
        for (size_t i = 0; i < c.results.size(); ++i) {
            // Starts as true, so the check fails unless the call itself writes false when no
            // design was made.
            bool made = true;
            EXPECT_EQ(fashion.OnIconTapped(designer.get(), c.results[i], made), c.ended[i].first) << i;
            EXPECT_EQ(made, c.ended[i].second) << i;
        }
        // An attempt that ended starts over at the first speed, 0.5, whether it made a design or
        // not. One still open keeps the speed it reached.
        EXPECT_FLOAT_EQ(fashion.GetSpinSpeed(), c.spinAfter);
        EXPECT_EQ(Found("OBJECT_DESIGN_A") - foundBefore, c.ended.back().second ? 1 : 0);
    }
    // The speed index stops below "max_taps"; an entry past the array is 0.
    EXPECT_FLOAT_EQ(FashionDesignData::GetSpinSpeed(3), 1.25f);
    // With "max_taps" at 3 the highest index is 2, so index 3 above reads the last speed. A
    // negative index is not raised to 0 but gives speed 0.
    EXPECT_FLOAT_EQ(FashionDesignData::GetSpinSpeed(-1), 0.0f);

    // The counts go with the person's save record; no record, no change.
    qf::Ref<ZebObject> designer = MakeZeb("DESIGNER");
    FashionDesignComponent fashion(designer.get());
    bool made = false;
    // One good and one bad idea, so both counts are nonzero and a restore that dropped either
    // would show.
    fashion.OnIconTapped(designer.get(), 0, made);
    fashion.OnIconTapped(designer.get(), 1, made);
    serialization::Database records;
    serialization::Object record = records.GetRoot();
    fashion.Serialize(record);
    FashionDesignComponent restored(designer.get());
    restored.Deserialize(record);
    EXPECT_EQ(restored.GetGoodIdeas(), 1);
    EXPECT_EQ(restored.GetBadIdeas(), 1);
    // Reading from an empty object must leave the restored counts alone and not reset them to 0.
    restored.Deserialize(serialization::Object());
    EXPECT_EQ(restored.GetGoodIdeas(), 1);

    // Without the fashion collection: three ideas and speed 1.
    Collectibles::m_Instance = nullptr;
    // These are the defaults of the code and not the values written by the fixture, which has the
    // same 3 taps but a first speed of 0.5.
    EXPECT_EQ(FashionDesignData::GetMaxTaps(), 3);
    EXPECT_FLOAT_EQ(FashionDesignData::GetSpinSpeed(0), 1.0f);
}

TEST_F(MinigameComponents, ARandomAnimationBlendsAsTheChosenVariationSays)
{
    const Action* action = m_Factory.GetAction(Symbol("ACTION_TEST_RANDOM"));
    ASSERT_NE(action, nullptr);
    const Phase& phase = action->GetPhase(0);
    ASSERT_EQ(phase.GetNumAnimVariations(), 3);
    // The stored number is the chosen index plus one; none or one past the
    // list reads the fallback, which blends.
    const bool blends[] = {true, true, false, true, true};
    RandomAnimComponent component;
    // Stored 1, 2 and 3 read the variations at 0, 1 and 2, giving true, false and true. Stored 0
    // means none was chosen, and 4 would be index 3 of a list of three, so both take the fallback.
    for (int stored = 0; stored < 5; ++stored) {
        component.m_Index = stored;
        EXPECT_EQ(component.IsBlending(phase), blends[stored]) << stored;
    }
}

} // namespace
} // namespace qf::app::test
