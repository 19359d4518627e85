// The starter actions on the shipped content and the starter lot, each run
// to its end: the commanded ones on the object a tap gives, the autonomous
// variants finding their own seat or object, watching TV on its loop timer,
// and a conversation whose two sides meet before talking.
#include "LotSimulation.h"

#include "app/SceneGame.h"
#include "people/live/ActionData.h"
#include "people/live/ZebObject.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "world/live/MapObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using qf::app::Symbol;
using qf::app::ZebObject;

constexpr const char* kActionsPlayer = "ZEB_PLAYER_CREATED";
constexpr const char* kActionsPartner = "ZEB_PLAYER_PARTNER";
// Long enough for any of these actions, short of the next autonomous pick
// mattering: the run stops as soon as the action has left the queue.
constexpr int64_t kActionsLimitMs = int64_t(10) * 60 * 1000;

// What one run of an action showed, frame by frame.
struct ActionsRun {
    bool m_Began = false;
    // The kinds of phase seen at the end of a frame, each once, in order.
    std::vector<std::string> m_Phases;
    // The postures other than standing taken while the action ran, in
    // order, and whether each was taken on an object of the wanted type.
    std::vector<std::string> m_Postures;
    bool m_PosturesOnType = true;
    // The simulated time from the first frame off its feet to the last.
    int64_t m_PostureMs = 0;
    bool m_LoopTimerSet = false;
};

// Queues the action on the person and steps until it has left the queue.
ActionsRun ActionsRunToEnd(zt::LotSimulation& simulation, ZebObject& zeb, const char* action,
                           qf::app::MapObject* target, const char* postureObjectType)
{
    ActionsRun run;
    zeb.QueueZebAction(Symbol(action), target, qf::app::Tile(), Symbol(), -1);
    int64_t postureFrom = -1;
    const int64_t limit = simulation.GetElapsedMs() + kActionsLimitMs;
    const auto note = [&] {
        if (zeb.GetCurrentActionID() != Symbol(action))
            return false;
        run.m_Began = true;
        const std::string phase = zeb.GetZebPhaseID().c_str();
        if (run.m_Phases.empty() || run.m_Phases.back() != phase)
            run.m_Phases.push_back(phase);
        const std::string posture = zeb.GetPosture().c_str();
        if (posture != "POSTURE_STANDING") {
            if (run.m_Postures.empty() || run.m_Postures.back() != posture)
                run.m_Postures.push_back(posture);
            const qf::app::MapObject* object = zeb.GetPostureObject();
            run.m_PosturesOnType = run.m_PosturesOnType && object != nullptr &&
                                   object->IsType(Symbol(postureObjectType));
            if (postureFrom < 0)
                postureFrom = simulation.GetElapsedMs();
            run.m_PostureMs = simulation.GetElapsedMs() - postureFrom;
        }
        run.m_LoopTimerSet = run.m_LoopTimerSet || zeb.m_PhaseLoopTimer > 0;
        return true;
    };
    note();
    while (simulation.GetElapsedMs() < limit) {
        simulation.Step();
        if (!note())
            break;
    }
    return run;
}

TEST(HouseholdActions, EachSeatAndObjectActionRunsToItsEndOnTheStarterLot)
{
    struct Case {
        const char* m_Action;
        // The tapped object's type; none for an autonomous variant, which
        // autonomy queues without one.
        const char* m_Target;
        std::vector<std::string> m_Postures;
        const char* m_PostureObjectType;
        // At least this long off its feet.
        int64_t m_MinimumPostureMs;
    };
    const Case cases[] = {
        // The programme is a loop on the loop timer, counted in whole
        // seconds from the game tick before the person sat down: three
        // minutes when the player asks, half a minute when a person fills its
        // time.
        { "ACTION_WATCH_TV", "OBJECT_TV_BASIC", { "POSTURE_SITTING_CHAIR" }, "OBJECT_ABSTRACT_COUCH", 178000 },
        { "ACTION_AUTONOMY_WATCH_TV", nullptr, { "POSTURE_SITTING_CHAIR" }, "OBJECT_ABSTRACT_COUCH", 28000 },
        // A meal taken from the fridge is eaten at the table.
        { "ACTION_EAT", "OBJECT_FRIDGE_BASIC", { "POSTURE_SITTING_CHAIR" }, "OBJECT_ABSTRACT_CHAIR", 0 },
        { "ACTION_EAT", nullptr, { "POSTURE_SITTING_CHAIR" }, "OBJECT_ABSTRACT_CHAIR", 0 },
        { "ACTION_AUTONOMY_SIT_CHAIR", nullptr, { "POSTURE_SITTING_CHAIR" }, "OBJECT_ABSTRACT_CHAIR", 0 },
        { "ACTION_AUTONOMY_SIT_COUCH", nullptr, { "POSTURE_SITTING_CHAIR" }, "OBJECT_ABSTRACT_COUCH", 0 },
        // The posture table steps through sitting to relax and lie, and
        // back.
        { "ACTION_AUTONOMY_RELAX", nullptr, { "POSTURE_SITTING_CHAIR", "POSTURE_RELAXING", "POSTURE_SITTING_CHAIR" },
          "OBJECT_ABSTRACT_COUCH", 0 },
        { "ACTION_AUTONOMY_NAP",
          nullptr,
          { "POSTURE_SITTING_CHAIR", "POSTURE_RELAXING", "POSTURE_LYING_COUCH", "POSTURE_RELAXING",
            "POSTURE_SITTING_CHAIR" },
          "OBJECT_ABSTRACT_COUCH",
          0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Action) + (c.m_Target ? " on " : " alone") + (c.m_Target ? c.m_Target : ""));
        zt::LotSimulation simulation;
        ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
        ZebObject* zeb = simulation.GetZeb(kActionsPlayer);
        ASSERT_NE(zeb, nullptr);
        qf::app::MapObject* target = nullptr;
        if (c.m_Target != nullptr) {
            target = simulation.GetScene().FindFirstObjectOfType(Symbol(c.m_Target));
            ASSERT_NE(target, nullptr);
        }
        const int money = simulation.GetSave()->GetMoney();
        const ActionsRun run = ActionsRunToEnd(simulation, *zeb, c.m_Action, target, c.m_PostureObjectType);
        ASSERT_TRUE(run.m_Began);
        EXPECT_NE(zeb->GetCurrentActionID(), Symbol(c.m_Action)) << "still running after the limit";
        // Every phase up to standing up was run: none failed the action.
        ASSERT_FALSE(run.m_Phases.empty());
        EXPECT_EQ(run.m_Phases.back(), "PHASE_POSTURE_STANDING");
        EXPECT_EQ(run.m_Postures, c.m_Postures);
        EXPECT_TRUE(run.m_PosturesOnType) << "not on an object of type " << c.m_PostureObjectType;
        EXPECT_GE(run.m_PostureMs, c.m_MinimumPostureMs);
        EXPECT_EQ(run.m_LoopTimerSet, c.m_MinimumPostureMs > 0);
        EXPECT_EQ(zeb->GetPosture(), Symbol("POSTURE_STANDING"));
        EXPECT_EQ(zeb->GetPostureObject(), nullptr);
        // Eating without a meal to buy costs nothing (a meal made from the
        // fridge is priced: MoneyOnTheLot).
        EXPECT_EQ(simulation.GetSave()->GetMoney(), money);
    }
}

TEST(HouseholdActions, AConversationAsksThePartnerToListenAndBothMeetBeforeTalking)
{
    zt::LotSimulation simulation;
    ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
    ZebObject* talker = simulation.GetZeb(kActionsPartner);
    ZebObject* listener = simulation.GetZeb(kActionsPlayer);
    ASSERT_NE(talker, nullptr);
    ASSERT_NE(listener, nullptr);
    talker->QueueZebAction(Symbol("ACTION_CONVERSATION"), listener, qf::app::Tile(), Symbol(), -1);
    ASSERT_EQ(talker->GetCurrentActionID(), Symbol("ACTION_CONVERSATION"));

    // The talker asked the partner to listen, and neither went past its
    // meeting phase before the other had reached its own.
    bool listened = false;
    bool talked = false;
    int64_t limit = simulation.GetElapsedMs() + kActionsLimitMs;
    while (simulation.GetElapsedMs() < limit && talker->GetCurrentActionID() == Symbol("ACTION_CONVERSATION")) {
        const qf::app::ActionData* heard = listener->GetCurrentActionData();
        if (listener->GetCurrentActionID() == Symbol("ACTION_CONVERSATION_LISTEN") && heard != nullptr) {
            EXPECT_EQ(heard->m_Arg1.get(), talker);
            listened = listened || heard->m_PhaseIndex > 1;
        }
        const qf::app::ActionData* said = talker->GetCurrentActionData();
        if (said != nullptr && said->m_PhaseIndex > 2) {
            talked = true;
            EXPECT_TRUE(listened) << "the talker went on without its listener";
        }
        simulation.Step();
    }
    EXPECT_TRUE(talked);
    EXPECT_TRUE(listened);
    limit = simulation.GetElapsedMs() + kActionsLimitMs;
    while (simulation.GetElapsedMs() < limit && listener->GetCurrentActionID() == Symbol("ACTION_CONVERSATION_LISTEN"))
        simulation.Step();
    EXPECT_NE(talker->GetCurrentActionID(), Symbol("ACTION_CONVERSATION"));
    EXPECT_NE(listener->GetCurrentActionID(), Symbol("ACTION_CONVERSATION_LISTEN"));
}

} // namespace
