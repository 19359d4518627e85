// The player's person: the cache that follows the save, handing control over
// at once or after a scene change, the cases of a switch request, choosing a
// new player's person, and which people a tap may pick.
#include "app/SceneGamePeopleTestLot.h"

#include "RecordingSoundManager.h"
#include "savegame/ZebRecord.h"
#include "goals/live/TimeTabler.h"
#include "notifications/ui/GameLayer.h"
#include "qf/Timestep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using PlayerLog = std::vector<std::string>;

// The tests follow a switch through the traces it leaves: the player id in the save, the scene's
// log of camera, goal and change calls, the next scene request, the pending player and the
// recorded sounds. The log is compared whole, so the order and number of calls matter as well. A
// request whose kind is 0 means that no scene change was asked for.
class SceneGamePlayerTest : public SceneGamePeopleTest {
protected:
    // Reads the id stored in the save, which may name a person who is outside the lot or does not
    // exist.
    Symbol Player() const { return m_Save->GetPlayerZeb(); }
    const SceneGame::SceneRequest& Request() const { return m_Scene->GetNextSceneRequest(); }

    sound::RecordingSoundManager m_Sounds;
};

TEST_F(SceneGamePlayerTest, ThePlayerPersonFollowsTheSaveAndSurvivesTheMapReleasingTheCachedObject)
{
    ZebObject* ann = m_Scene->GetZeb(Symbol("ANN"));
    EXPECT_EQ(m_Scene->GetPlayerZebObject(), ann);
    EXPECT_EQ(m_Scene->GetPlayerZeb(), ann);
    EXPECT_EQ(m_Scene->GetPlayerZebRecord()->GetID(), Symbol("ANN"));
    // Written to the save behind the scene's back: the cached object has to be checked against the
    // stored id at each request.
    m_Save->SetPlayerZeb(Symbol("BOB"));
    EXPECT_EQ(m_Scene->GetPlayerZebObject(), m_Scene->GetZeb(Symbol("BOB")));

    // The Zeb map replaces BOB's object: the cache must not hand out the
    // released one.
    ZebObject* fresh = m_Scene->InitZeb(m_Save->GetZebRecord(Symbol("BOB")));
    ASSERT_NE(fresh, nullptr);
    // The id is still BOB, so comparing ids is not enough to notice that the object was replaced.
    EXPECT_EQ(m_Scene->GetPlayerZebObject(), fresh);

    // An id without a person must give null for both object and record, not the last one cached.
    m_Save->SetPlayerZeb(Symbol("NOBODY"));
    EXPECT_EQ(m_Scene->GetPlayerZebObject(), nullptr);
    EXPECT_EQ(m_Scene->GetPlayerZebRecord(), nullptr);
}

// Covers three cases in turn: both people in the lot, the same person again, and a new player
// outside the lot.
TEST_F(SceneGamePlayerTest, SetPlayerHandsBehaviourOverInTheLotAndOnlyStoresTheIdForAPersonOutsideIt)
{
    LotZeb* ann = Enter("ANN", Tile(1, 1, 0));
    LotZeb* bob = Enter("BOB", Tile(2, 2, 0));
    ASSERT_EQ(m_Scene->GetPlayerZebObject(), ann);
    m_Scene->SetPlayer(Symbol("BOB"));
    EXPECT_FALSE(ann->HasPlayerBehaviour());
    EXPECT_TRUE(bob->HasPlayerBehaviour());
    EXPECT_EQ(Player(), Symbol("BOB"));
    EXPECT_EQ(m_Scene->m_Log, PlayerLog { "zeb-changed" });

    m_Scene->m_Log.clear();
    m_Scene->SetPlayer(Symbol("BOB"));
    // Setting the current player again must not announce a change.
    EXPECT_TRUE(m_Scene->m_Log.empty());

    // BOB still loses the player's behaviour, but VIS does not gain it while outside the lot, and
    // no change is announced.
    m_Scene->SetPlayer(Symbol("VIS"));
    EXPECT_EQ(Player(), Symbol("VIS"));
    EXPECT_FALSE(bob->HasPlayerBehaviour());
    EXPECT_FALSE(m_Scene->Zeb("VIS")->HasPlayerBehaviour());
    EXPECT_TRUE(m_Scene->m_Log.empty());
    // Found in the Zeb map later all the same.
    EXPECT_EQ(m_Scene->GetPlayerZebObject(), m_Scene->GetZeb(Symbol("VIS")));
}

// The switch changes nobody, yet the camera follows ANN, the goal is completed and the interface
// sound plays because the second argument is true.
TEST_F(SceneGamePlayerTest, SwitchingToThePlayerInTheLotFollowsItAndStillCompletesTheGoal)
{
    Enter("ANN", Tile(1, 1, 0));
    m_Scene->SwitchPlayer(Symbol("ANN"), true);
    EXPECT_EQ(m_Scene->m_Log,
              (PlayerLog { "follow:ANN", "follow:ANN", "complete:GOAL_SWITCHPLAYER", "zeb-changed" }));
    EXPECT_EQ(Player(), Symbol("ANN"));
    const auto& played = m_Sounds.m_Played;
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(std::string(played[0].m_Event.c_str()), "sound/ui/mainhud/switchzeb");
    EXPECT_FALSE(played[0].m_Positioned);
}

TEST_F(SceneGamePlayerTest, SwitchingToAPersonInTheLotShowsItsProgressWhenItIsBusyWithSomething)
{
    Enter("ANN", Tile(1, 1, 0));
    LotZeb* bob = Enter("BOB", Tile(2, 2, 0));
    // This is what makes the progress panel appear; without it BOB would just take control.
    bob->m_Significant = true;
    m_Scene->SwitchPlayer(Symbol("BOB"), false);
    EXPECT_EQ(Player(), Symbol("BOB"));
    EXPECT_EQ(bob->m_ProgressPanels, 1);
    // The first two entries come from control passing to BOB, the other three from the rest of the
    // switch, so control has passed before the goal completes.
    EXPECT_EQ(m_Scene->m_Log, (PlayerLog { "follow:BOB", "zeb-changed", "follow:BOB", "complete:GOAL_SWITCHPLAYER",
                                           "zeb-changed" }));
    // No interface sound; only the person itself answers, where it stands.
    const auto& played = m_Sounds.m_Played;
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(std::string(played[0].m_Event.c_str()), "sound/zebbish/switchto");
    EXPECT_TRUE(played[0].m_Positioned);
}

// Control passes at once and the panel shows, with no camera move, goal or scene change, as the
// empty log and the request kind 0 tell.
TEST_F(SceneGamePlayerTest, SwitchingToAPersonAtWorkOnlyShowsItsProgressAfterControlPasses)
{
    LotZeb* worker = m_Scene->Zeb("WORKER");
    worker->m_Working = true;
    m_Scene->SwitchPlayer(Symbol("WORKER"), true);
    EXPECT_EQ(Player(), Symbol("WORKER"));
    EXPECT_EQ(worker->m_ProgressPanels, 1);
    EXPECT_TRUE(m_Scene->m_Log.empty());
    EXPECT_EQ(Request().m_Kind, 0);
}

// In each case the switch asks for a scene change and keeps the person's id as pending, since
// control can be handed over only after the load. ROAMER differs in that its recorded location
// moves from TOWN to home; the other two stay where they are.
TEST_F(SceneGamePlayerTest, SwitchingToAPersonElsewhereChangesTheSceneAndHandsControlAfterTheLoad)
{
    struct Case {
        const char* what;
        const char* id;
        const char* locationBefore;
        int32_t state;
        const char* location;
        const char* locationAfter;
    } cases[] = {
        { "another house lot", "BOB", "HOUSE_OTHER", -1, "HOUSE_OTHER", "HOUSE_OTHER" },
        { "at home, not in the lot", "VIS", "HOUSE_OTHER", 97, "HOUSE_OTHER", "HOUSE_OTHER" },
        { "in town without an action goes home", "ROAMER", "TOWN", 97, kHome, kHome },
    };
    for (const Case& c : cases) {
        SetUpForCase();
        // Each case starts from ANN as the player, whatever the case before it left in the save.
        m_Save->SetPlayerZeb(Symbol("ANN"));
        m_Scene->Zeb(c.id)->GetZebRecord()->SetMapLocation(Symbol(c.locationBefore));
        m_Scene->SwitchPlayer(Symbol(c.id), false);
        EXPECT_EQ(Request().m_Kind, AppEngine::kSceneGame) << c.what;
        EXPECT_EQ(Request().m_State, c.state) << c.what;
        EXPECT_EQ(Request().m_Location, Symbol(c.location)) << c.what;
        EXPECT_EQ(m_Scene->Zeb(c.id)->GetZebRecord()->GetMapLocation(), Symbol(c.locationAfter)) << c.what;
        EXPECT_EQ(m_Scene->GetPendingPlayerId(), Symbol(c.id)) << c.what;
        EXPECT_EQ(m_Scene->m_Log, (PlayerLog { "complete:GOAL_SWITCHPLAYER", "zeb-changed" })) << c.what;
    }

    // After the load: the pending person becomes the player unless busy.
    m_Save->SetPlayerZeb(Symbol("ANN"));
    // ROAMER is still pending from the last case. Being busy, it is passed over, and its id is
    // dropped rather than kept for a later try.
    m_Scene->Zeb("ROAMER")->SetBusy(true);
    m_Scene->ApplyPendingPlayer();
    EXPECT_EQ(Player(), Symbol("ANN"));
    EXPECT_EQ(m_Scene->GetPendingPlayerId(), Symbol());
    m_Scene->SwitchPlayer(Symbol("VIS"), false);
    // The save goes back to ANN, so that VIS can become the player only through the pending id.
    m_Save->SetPlayerZeb(Symbol("ANN"));
    m_Scene->ApplyPendingPlayer();
    EXPECT_EQ(Player(), Symbol("VIS"));
}

// Unlike a person at work, this one leads to a scene change, to the town. Control passes at once,
// so nothing is left pending for after the load.
TEST_F(SceneGamePlayerTest, SwitchingToSomeoneOnTheRoadOffTheMapGoesToTheMap)
{
    // WORKER is at WORK with an active action but not working there.
    m_Scene->SwitchPlayer(Symbol("WORKER"), false);
    EXPECT_EQ(Request().m_State, 98);
    EXPECT_EQ(Request().m_Location, Symbol("TOWN"));
    EXPECT_EQ(m_Scene->GetPendingPlayerId(), Symbol());
    EXPECT_EQ(Player(), Symbol("WORKER"));
}

TEST_F(SceneGamePlayerTest, RequestsThatCannotBeMetChangeNothing)
{
    Enter("ANN", Tile(1, 1, 0));
    LotZeb* toy = Enter("TOD", Tile(3, 3, 0));
    toy->SetControllable(false);
    // An empty id and an unknown one are both dropped before the camera, goal or sound is touched.
    m_Scene->SwitchPlayer(Symbol(), true);
    m_Scene->SwitchPlayer(Symbol("NOBODY"), true);
    EXPECT_TRUE(m_Scene->m_Log.empty());
    // Not controllable and no event actor: only the camera turns to it.
    m_Scene->SwitchPlayer(Symbol("TOD"), true);
    EXPECT_EQ(m_Scene->m_Log, PlayerLog { "follow:TOD" });
    EXPECT_EQ(Player(), Symbol("ANN"));
    EXPECT_EQ(Request().m_Kind, 0);

    // Without a player's person nothing happens at all.
    m_Scene->m_Log.clear();
    // BOB is a valid target, so the missing current player alone stops the switch.
    m_Save->SetPlayerZeb(Symbol("NOBODY"));
    m_Scene->SwitchPlayer(Symbol("BOB"), true);
    EXPECT_TRUE(m_Scene->m_Log.empty());
    EXPECT_EQ(Player(), Symbol("NOBODY"));
}

// ACTOR is not controllable, so ANN remains the player throughout; what changes is whether its
// place can be visited.
TEST_F(SceneGamePlayerTest, AnEventActorThatCannotSpawnNowIsVisitedWhereItIs)
{
    LotZeb* actor = m_Scene->Zeb("ACTOR");
    actor->SetControllable(false);
    // Busy with something that matters, it may not follow the player now.
    actor->m_Significant = true;
    actor->GetZebRecord()->SetMapLocation(Symbol("LIMBO"));
    m_Scene->SwitchPlayer(Symbol("ACTOR"), true);
    // LIMBO gives no scene to go to, so no request is made. Once the location is HOUSE_OTHER, the
    // same call asks for that house.
    EXPECT_EQ(Request().m_Kind, 0);
    actor->GetZebRecord()->SetMapLocation(Symbol("HOUSE_OTHER"));
    m_Scene->SwitchPlayer(Symbol("ACTOR"), true);
    EXPECT_EQ(Request().m_State, -1);
    EXPECT_EQ(Request().m_Location, Symbol("HOUSE_OTHER"));
    EXPECT_EQ(Player(), Symbol("ANN"));
}

TEST_F(SceneGamePlayerTest, ANewPlayerIsTheLastIdleControllablePersonOnlyWhenThePlayerIsAwayOrBusy)
{
    LotZeb* ann = Enter("ANN", Tile(1, 1, 0));
    Enter("BOB", Tile(2, 2, 0));
    Enter("VIS", Tile(3, 3, 0));
    LotZeb* tod = Enter("TOD", Tile(4, 4, 0));
    // TOD is active and idle, so not being controllable is all that rules it out as the new
    // player.
    tod->SetControllable(false);
    // ANN is in the lot and idle, so control stays, even though others are free to take it.
    m_Scene->MakeActiveZebPlayer();
    EXPECT_EQ(Player(), Symbol("ANN"));

    ann->SetBusy(true);
    // With ANN and VIS busy and TOD not controllable, BOB is the one candidate left.
    m_Scene->Zeb("VIS")->SetBusy(true);
    m_Scene->MakeActiveZebPlayer();
    EXPECT_EQ(Player(), Symbol("BOB"));
    // ANN, BOB and VIS count although two of them are busy; TOD does not. The count is about
    // control, not idleness.
    EXPECT_EQ(m_Scene->GetActiveControllableZebCount(), 3);

    ann->SetBusy(false);
    // BOB is now the busy player and VIS is still busy, so control can go back only to ANN.
    m_Scene->Zeb("BOB")->SetBusy(true);
    m_Scene->MakeActiveZebPlayer();
    EXPECT_EQ(Player(), Symbol("ANN"));
}

TEST_F(SceneGamePlayerTest, OnlyPeopleInViewAndSharingTheSelectionMaskArePickable)
{
    LotZeb* bob = Enter("BOB", Tile(2, 2, 0));
    LotZeb* minigame = Enter("PLAYER2", Tile(3, 3, 0));
    LotObject* lamp = Place("OBJECT_TEST_LAMP", "lamp", Tile(4, 4, 0));
    // All three are put in view first, so that the flags and the mask decide the checks that
    // follow. The casts give the list one element type.
    for (MapObject* object : { static_cast<MapObject*>(bob), static_cast<MapObject*>(minigame),
                               static_cast<MapObject*>(lamp) })
        object->SetInView(true);
    bob->SetObjectFlags(MapObject::ObjectZeb | MapObject::Selectable);
    minigame->SetObjectFlags(MapObject::ObjectZeb | MapObject::IsMinigameActor);
    // Even a placed object with the person flag is no person.
    lamp->SetObjectFlags(MapObject::ObjectZeb | MapObject::Selectable);
    // BOB is in view and flagged selectable, so the refusal comes from the mask, which is still
    // empty before play starts.
    EXPECT_FALSE(m_Scene->IsZebSelectable(bob)) << "no mask before play";

    m_Scene->Start(97, SceneGame::kStateLoadingChange);
    m_Scene->StateTransition(SceneGame::kStatePlaying);
    ASSERT_EQ(m_Scene->GetSelectionMask(), SceneGame::kSelectSelectable);
    EXPECT_TRUE(m_Scene->IsZebSelectable(bob));
    EXPECT_FALSE(m_Scene->IsZebSelectable(minigame));
    EXPECT_FALSE(m_Scene->IsZebSelectable(lamp)) << "no person";
    EXPECT_FALSE(m_Scene->IsZebSelectable(nullptr));
    // From here one condition at a time is taken away from a pickable person and then given back,
    // so each refusal has a single cause.
    bob->Hide();
    EXPECT_FALSE(m_Scene->IsZebSelectable(bob));
    bob->SetRuntimeFlag(MapObject::kRuntimeFlagHidden, false);
    bob->SetInView(false);
    EXPECT_FALSE(m_Scene->IsZebSelectable(bob));
    bob->SetInView(true);

    m_Scene->m_Minigame = true;
    // The mask is worked out anew on a tick. Once it asks for minigame actors, BOB and PLAYER2
    // swap places in what may be picked.
    m_Scene->UpdateGameTick(SceneGame::kTickMs);
    ASSERT_EQ(m_Scene->GetSelectionMask(), SceneGame::kSelectMinigameActor);
    EXPECT_FALSE(m_Scene->IsZebSelectable(bob));
    EXPECT_TRUE(m_Scene->IsZebSelectable(minigame));
}

TEST_F(SceneGamePlayerTest, SwitchingWaitsOutFadesAndGameModeChanges)
{
    Enter("ANN", Tile(1, 1, 0));
    Enter("BOB", Tile(2, 2, 0));
    GameLayer gameLayer;
    struct Case {
        const char* what;
        uint32_t mode;
        bool finishChange;
        const char* player;
    } cases[] = {
        { "changing to the lot", SceneGame::kGameModeLot, false, "ANN" },
        { "faded", SceneGame::kGameModeFaded, true, "ANN" },
        { "on the lot", SceneGame::kGameModeLot, true, "BOB" },
    };
    // The cases share one game layer and build on each other without a reset: the change left
    // running by the first is finished in the second.
    for (const Case& c : cases) {
        gameLayer.GoToGameMode(c.mode);
        // A change asked for while another runs follows it as a second leg.
        for (int update = 0; c.finishChange && update < 10 && gameLayer.IsChangingGameMode(); ++update)
            gameLayer.OnUpdate(Timestep(16));
        // The same request is made each time; it takes effect once the layer is on the lot with no
        // change running.
        m_Scene->SwitchPlayer(Symbol("BOB"), false);
        EXPECT_EQ(Player(), Symbol(c.player)) << c.what;
    }
}

} // namespace
} // namespace qf::app::test
