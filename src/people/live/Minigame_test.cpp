// The hobby mini-games' phases on a small lot: dolls, ghosts and dummy
// fish spawned beside the person, the doll's way in and out, the ghost
// hunt's object, and what a game or a dive collects.
#include "people/live/LooksTestLot.h"

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "savegame/SaveGame.h"
#include "worldview/ui/IconLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// Begins one mini-game phase at a time and checks what it leaves behind. SetUp registers an action
// per phase under test, with that phase first and PHASE_COMPETE after it, and the tests start
// these by name through Begin. The outcome tells whether the phase ended, failed or is still
// running. The rest is read from the scene's records of added and killed actors, from the person's
// action arguments and from the icon layer. What the scene hands back for a spawn is set
// beforehand through m_ActorType, so a test can make a spawn yield the right actor, a wrong one or
// none.
class Minigame : public LooksTestLot {
protected:
    void SetUp() override
    {
        LooksTestLot::SetUp();
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        // Every ghost but the first of a save appears at once.
        m_Save->DisableTutorial(Symbol("TUTORIAL_GHOSTTAPPING"));
        // Gives one action per spawn type, so DOLL becomes ACTION_TEST_SPAWN_DOLL. SOMETHING_ELSE
        // stands for a type the spawn phase does not act on.
        for (const char* type : {"DOLL", "GHOST", "DUMMY_FISH", "SOMETHING_ELSE"}) {
            // Index 0 is the first phase, the one under test, and its type goes into that phase's
            // phase_extra.
            Add(("ACTION_TEST_SPAWN_" + std::string(type)).c_str(), {"PHASE_SPAWN_HOBBYZEB", "PHASE_COMPETE"})[0]
                .GetOrCreateObject("phase_extra")
                .Set("type", Symbol(type));
        }
        // Has no type in phase_extra at all, which is a different case from a type that is not
        // recognised.
        Add("ACTION_TEST_SPAWN_UNNAMED", {"PHASE_SPAWN_HOBBYZEB", "PHASE_COMPETE"});
        Add("ACTION_TEST_ENTRANCE", {"PHASE_CHOOSE_DOLL_ENTRANCE", "PHASE_COMPETE"});
        Add("ACTION_TEST_ESCAPE", {"PHASE_CHOOSE_DOLL_ESCAPE", "PHASE_COMPETE"});
        Add("ACTION_TEST_HUNT", {"PHASE_FINDGHOSTOBJECT", "PHASE_COMPETE"});
        serialization::Object choose =
            Add("ACTION_TEST_CHOOSE", {"PHASE_CHOOSE_MINIGAME_OBJECT", "PHASE_COMPETE", "PHASE_COMPETE"})[0];
        choose.GetOrCreateObject("phase_extra").Set("hobby_id", Symbol("HOBBY_TEST"));
        Add("ACTION_TEST_COLLECTED", {"PHASE_MINIGAME_OBJECT_COLLECTED", "PHASE_COMPETE"});
        Add("ACTION_TEST_DIVE", {"PHASE_DIVE_NORMAL", "PHASE_COMPETE"});
        Add("ACTION_TEST_DIVE_SPECIAL", {"PHASE_DIVE_SPECIAL", "PHASE_COMPETE"});
        Add("ACTION_TEST_MEDAL", {"PHASE_AWARD_DIVING_MEDAL", "PHASE_COMPETE"});
        Load();
    }
    void TearDown() override
    {
        // The engine lets go of the scene and the save while both still exist, before the base
        // fixture takes its own part down.
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        LooksTestLot::TearDown();
    }

    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit{});
    // Holds the message boxes that a phase opens, so that a test can read their texts and press
    // their buttons.
    MessageBoxTestApplication m_App{true, true};
};

TEST_F(Minigame, TheSpawnPhaseAddsTheActorItsTypeNamesAndFailsWithoutIt)
{
    struct Case {
        const char* name;
        const char* action;
        // Names the doll to spawn; null is passed on as an empty symbol.
        const char* arg4;
        // The type of actor the scene makes; null makes none.
        const char* actorType;
        LooksOutcome outcome;
        // Compared as a whole, so an empty list means that the scene was never asked for an actor.
        std::vector<std::string> told;
    };
    // Failures come at two points. A doll without a type fails before the scene is asked, so
    // nothing is told; a doll that comes back as OBJECT_ADULT fails after the request, so the
    // request is still on record. The last two rows offer a valid doll, yet the phase keeps
    // running because its type is unknown or absent.
    const Case cases[] = {
        {"a doll", "ACTION_TEST_SPAWN_DOLL", "OBJECT_DOLL_TEST", "OBJECT_ABSTRACT_DOLL", LooksOutcome::Ends,
         {"add OBJECT_DOLL_TEST for PLAYER"}},
        {"a doll of no type", "ACTION_TEST_SPAWN_DOLL", nullptr, "OBJECT_ABSTRACT_DOLL", LooksOutcome::Fails, {}},
        {"a doll that is none", "ACTION_TEST_SPAWN_DOLL", "OBJECT_DOLL_TEST", "OBJECT_ADULT", LooksOutcome::Fails,
         {"add OBJECT_DOLL_TEST for PLAYER"}},
        {"a doll not made", "ACTION_TEST_SPAWN_DOLL", "OBJECT_DOLL_TEST", nullptr, LooksOutcome::Fails,
         {"add OBJECT_DOLL_TEST for PLAYER"}},
        // Without collectibles no ghost is chosen.
        {"a ghost", "ACTION_TEST_SPAWN_GHOST", nullptr, "OBJECT_ABSTRACT_GHOST", LooksOutcome::Ends,
         {"add  for PLAYER"}},
        {"a ghost not made", "ACTION_TEST_SPAWN_GHOST", nullptr, nullptr, LooksOutcome::Fails, {"add  for PLAYER"}},
        {"a dummy fish", "ACTION_TEST_SPAWN_DUMMY_FISH", nullptr, "OBJECT_ABSTRACT_AUTONOMOUS_FISH",
         LooksOutcome::Ends, {"add OBJECT_FISH_DUMMY for PLAYER"}},
        {"a dummy fish that is none", "ACTION_TEST_SPAWN_DUMMY_FISH", nullptr, "OBJECT_ABSTRACT_GHOST",
         LooksOutcome::Fails, {"add OBJECT_FISH_DUMMY for PLAYER"}},
        {"another kind", "ACTION_TEST_SPAWN_SOMETHING_ELSE", "OBJECT_DOLL_TEST", "OBJECT_ABSTRACT_DOLL",
         LooksOutcome::Runs, {}},
        {"no kind", "ACTION_TEST_SPAWN_UNNAMED", "OBJECT_DOLL_TEST", "OBJECT_ABSTRACT_DOLL", LooksOutcome::Runs, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // People from the case before must go, since a spawn removes an older doll or ghost it
        // finds on the lot.
        m_Scene.m_People.clear();
        m_Scene.m_Told.clear();
        m_Scene.m_ActorType = c.actorType;
        qf::Ref<ZebObject> player = MakeZeb("PLAYER");
        // Actors of earlier cases stay in m_Actors, so the dummy fish is checked against this
        // count and not against one.
        const size_t actorsBefore = m_Scene.m_Actors.size();

        EXPECT_EQ(Begin(*player, c.action, nullptr, 0, c.arg4 ? Symbol(c.arg4) : Symbol()), c.outcome)
            << LooksOutcomeName(c.outcome);
        EXPECT_EQ(m_Scene.m_Told, c.told);
        // The dummy fish becomes the target of the one who fishes.
        if (c.outcome == LooksOutcome::Ends && std::string(c.action) == "ACTION_TEST_SPAWN_DUMMY_FISH") {
            // Must hold before back() is used, and shows that the last actor is the one from this
            // case.
            ASSERT_EQ(m_Scene.m_Actors.size(), actorsBefore + 1);
            EXPECT_EQ(player->GetZebActionArg1(), m_Scene.m_Actors.back().get());
        }
    }
}

TEST_F(Minigame, ASecondDollRemovesTheFirstAndTurnsTheSirenOnAgain)
{
    qf::Ref<MapObject> siren = PlaceObject("OBJECT_COMMUNITY_CENTER_SIREN");
    m_Scene.m_ActorType = "OBJECT_ABSTRACT_DOLL";
    qf::Ref<ZebObject> player = MakeZeb("PLAYER");

    ASSERT_EQ(Begin(*player, "ACTION_TEST_SPAWN_DOLL", nullptr, 0, Symbol("OBJECT_DOLL_TEST")), LooksOutcome::Ends);
    EXPECT_TRUE(siren->GetRuntimeFlag(MapObject::kRuntimeFlagOn));
    // Spawning a doll also hides the icons over the objects.
    EXPECT_EQ(m_Scene.GetIconLayer()->GetMapObjectIconState(), IconLayer::kIconsHidden);
    ASSERT_EQ(m_Scene.m_Actors.size(), 1u);
    // Kept as text, to be compared once the second spawn has removed this doll.
    const std::string first = m_Scene.m_Actors[0]->GetID().c_str();

    // Switched off by hand, so that the flag checked below can only come from the second spawn.
    siren->TurnOff();
    ASSERT_EQ(Begin(*player, "ACTION_TEST_SPAWN_DOLL", nullptr, 0, Symbol("OBJECT_DOLL_TEST")), LooksOutcome::Ends);
    EXPECT_EQ(m_Scene.m_Killed, std::vector<std::string>{first});
    EXPECT_TRUE(siren->GetRuntimeFlag(MapObject::kRuntimeFlagOn));
    // Only the new doll is left on the lot.
    int dolls = 0;
    for (IZebObject* person : m_Scene.m_People)
        dolls += person->ToZebObject()->IsType(Symbol(OBJECT_ABSTRACT_DOLL)) ? 1 : 0;
    EXPECT_EQ(dolls, 1);
}

TEST_F(Minigame, TheFirstGhostOfASaveWaitsForThePlayerToReadAboutIt)
{
    // Undoes what SetUp did for the other tests, so this spawn counts as the first ghost of the
    // save.
    m_Save->EnableTutorial_DEBUG(Symbol("TUTORIAL_GHOSTTAPPING"));
    m_Scene.m_ActorType = "OBJECT_ABSTRACT_GHOST";
    qf::Ref<ZebObject> player = MakeZeb("PLAYER");
    qf::Ref<ZebObject> oldGhost = MakeZeb("OLD_GHOST", "OBJECT_ABSTRACT_GHOST");

    ASSERT_EQ(Begin(*player, "ACTION_TEST_SPAWN_GHOST"), LooksOutcome::Ends);
    // The old ghost goes as soon as the phase begins, although the new one is not there yet.
    EXPECT_EQ(m_Scene.m_Killed, std::vector<std::string>{"OLD_GHOST"});
    // The tutorial is used up when the box opens, not when it is dismissed.
    EXPECT_TRUE(m_Save->IsTutorialDisabled(Symbol("TUTORIAL_GHOSTTAPPING")));
    // The phase has already ended without an actor; adding the ghost is left to the box's button.
    EXPECT_TRUE(m_Scene.m_Actors.empty());
    const std::vector<std::shared_ptr<MessageBoxDialog>> boxes = m_App.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(MessageBoxTestApplication::TextID(*boxes[0], "TITLE"), Symbol("STRING_FIRST_FIRST_GHOST_APPEARS_TITLE"));

    ASSERT_TRUE(MessageBoxTestApplication::Click(*boxes[0], "BTN_DISMISS"));
    EXPECT_EQ(m_Scene.m_Actors.size(), 1u);
    EXPECT_EQ(m_Scene.m_Told.back(), "add  for PLAYER");
}

TEST_F(Minigame, AGhostBoxAnsweredAfterItsPersonLeftAddsNothing)
{
    m_Save->EnableTutorial_DEBUG(Symbol("TUTORIAL_GHOSTTAPPING"));
    m_Scene.m_ActorType = "OBJECT_ABSTRACT_GHOST";
    qf::Ref<ZebObject> player = MakeZeb("PLAYER");
    ASSERT_EQ(Begin(*player, "ACTION_TEST_SPAWN_GHOST"), LooksOutcome::Ends);
    // The local reference keeps the person alive, so it is their absence from the scene that stops
    // the ghost, not a destroyed object.
    m_Scene.m_People.clear();

    const std::vector<std::shared_ptr<MessageBoxDialog>> boxes = m_App.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(MessageBoxTestApplication::Click(*boxes[0], "BTN_DISMISS"));
    EXPECT_TRUE(m_Scene.m_Actors.empty());
}

TEST_F(Minigame, TheDollGoesToAnEscapeItCanReachElseToTheLastOneShuffled)
{
    struct Case {
        const char* name;
        const char* personType;
        // Escapes by tile; one with a point off the lot cannot be reached.
        std::vector<bool> reachable;
        // The escape that was the target before, or -1.
        int current;
        // The escape chosen, or -1 when the phase keeps running.
        int chosen;
    };
    // Each row leaves just one possible answer, so the shuffling cannot change the result. With
    // {false, true, false} only escape 1 can be reached. With {true, true} and escape 0 as the old
    // target, only escape 1 is new. With a single escape that is already the target, the phase
    // falls back on it and still ends.
    const Case cases[] = {
        {"none", "OBJECT_ABSTRACT_DOLL", {}, -1, -1},
        {"the only one is where it is", "OBJECT_ABSTRACT_DOLL", {true}, 0, 0},
        {"the one it can reach", "OBJECT_ABSTRACT_DOLL", {false, true, false}, -1, 1},
        {"the reachable one that is not where it is", "OBJECT_ADULT", {true, true}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Scene.m_People.clear();
        // Escapes of the case before would otherwise still be there to choose from.
        m_Scene.m_Placed.clear();
        std::vector<qf::Ref<MapObject>> escapes;
        for (size_t i = 0; i < c.reachable.size(); ++i) {
            // Escapes stand three tiles apart, at x 2, 5 and 8 for three of them. A reachable one
            // has its point on the next tile, at y 11.
            qf::Ref<MapObject> escape = PlaceObject("OBJECT_DOLL_ESCAPE", Tile(2 + 3 * int(i), 10, 0));
            const Tile point = c.reachable[i] ? Tile(2 + 3 * int(i), 11, 0) : Tile(40, 40, 0);
            escape->AddInterestPoint({TileToWorld(point), 0, true});
            escapes.push_back(escape);
        }
        qf::Ref<ZebObject> doll = MakeZeb("DOLL", c.personType, Tile(4, 4, 0));
        MapObject* current = c.current >= 0 ? escapes[size_t(c.current)].get() : nullptr;

        const LooksOutcome outcome = Begin(*doll, "ACTION_TEST_ESCAPE", current);
        // With no escape on the lot the phase neither ends nor fails, and there is no target to
        // compare.
        if (c.chosen < 0) {
            EXPECT_EQ(outcome, LooksOutcome::Runs);
            continue;
        }
        EXPECT_EQ(outcome, LooksOutcome::Ends);
        EXPECT_EQ(doll->GetZebActionArg1(), escapes[size_t(c.chosen)].get());
        // A doll walks to the escape's own tile when it has no doll point.
        if (std::string(c.personType) == "OBJECT_ABSTRACT_DOLL") {
            EXPECT_EQ(doll->GetZebActionArgTile(), escapes[size_t(c.chosen)]->GetTilePosition());
        }
    }
}

TEST_F(Minigame, TheEntranceAndTheHuntedObjectBecomeTheTargetAndFailWhenMissing)
{
    qf::Ref<ZebObject> doll = MakeZeb("DOLL", "OBJECT_ABSTRACT_DOLL");
    // Nothing is placed yet, so both phases fail; the same doll succeeds below once the objects
    // exist.
    EXPECT_EQ(Begin(*doll, "ACTION_TEST_ENTRANCE"), LooksOutcome::Fails);
    EXPECT_EQ(Begin(*doll, "ACTION_TEST_HUNT"), LooksOutcome::Fails);

    qf::Ref<MapObject> entrance = PlaceObject("OBJECT_DOLL_ENTRANCE");
    qf::Ref<MapObject> haunted = PlaceObject("OBJECT_TEST_HAUNTED");
    // The hunted object is the one the scene names here; the entrance only has to be placed.
    m_Scene.m_GhostHuntObject = haunted.get();
    EXPECT_EQ(Begin(*doll, "ACTION_TEST_ENTRANCE"), LooksOutcome::Ends);
    EXPECT_EQ(doll->GetZebActionArg1(), entrance.get());
    EXPECT_EQ(Begin(*doll, "ACTION_TEST_HUNT"), LooksOutcome::Ends);
    EXPECT_EQ(doll->GetZebActionArg1(), haunted.get());
}

TEST_F(Minigame, CollectiblesAndDivesSetTheFourthArgumentAndRunOrEnd)
{
    // Without collectibles nothing is found: no collectible, no actor, no medal.
    struct Case {
        const char* name;
        const char* action;
        LooksOutcome outcome;
    };
    const Case cases[] = {
        {"a game without an actor", "ACTION_TEST_CHOOSE", LooksOutcome::Ends},
        {"collected", "ACTION_TEST_COLLECTED", LooksOutcome::Ends},
        {"an ordinary dive", "ACTION_TEST_DIVE", LooksOutcome::Runs},
        {"a special dive", "ACTION_TEST_DIVE_SPECIAL", LooksOutcome::Runs},
        {"the medal", "ACTION_TEST_MEDAL", LooksOutcome::Ends},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hidden again for each case, so that icons found enabled afterwards were enabled by this
        // phase.
        m_Scene.GetIconLayer()->ToggleMapObjectIcons(IconLayer::kIconsHidden);
        qf::Ref<ZebObject> diver = MakeZeb("DIVER");
        // The leftover value shows whether a phase wrote the argument: a dive replaces it with an
        // empty symbol, while the medal leaves OBJECT_LEFT_OVER in place.
        EXPECT_EQ(Begin(*diver, c.action, nullptr, 0, Symbol("OBJECT_LEFT_OVER")), c.outcome)
            << LooksOutcomeName(c.outcome);
        // True for choosing a game object and for both dives, which clear the argument even when
        // nothing is found.
        const bool writes = std::string(c.action) != "ACTION_TEST_COLLECTED" && std::string(c.action) != "ACTION_TEST_MEDAL";
        EXPECT_EQ(diver->GetZebActionArg4(), writes ? Symbol() : Symbol("OBJECT_LEFT_OVER"));
        // A game without an actor shows the objects' icons again.
        EXPECT_EQ(m_Scene.GetIconLayer()->GetMapObjectIconState(),
                  std::string(c.action) == "ACTION_TEST_CHOOSE" ? IconLayer::kIconsEnabled : IconLayer::kIconsHidden);
    }
}

} // namespace
} // namespace qf::app::test
