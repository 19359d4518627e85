// The starter household on its lot with the shipped content: the player taps
// the partner and picks a conversation from the menu, talking makes the two
// acquaintances friends and the milestone pays, a meal made from the fridge
// costs the snack's price, and autonomy finds someone to talk to.
#include "ContextMenuCloseTestSupport.h"
#include "LotSimulation.h"
#include "PickListTestSupport.h"

#include "app/SceneGame.h"
#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuFactory.h"
#include "contextmenus/ui/ContextMenuItem.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "contextmenus/ui/PlantSeedContextMenu.h"
#include "goals/live/GoalKeeper.h"
#include "RecordingGoalKeeper.h"
#include "savegame/GoalList.h"
#include "notifications/ui/GameLayer.h"
#include "qf/Timestep.h"
#include "people/live/ActionData.h"
#include "people/live/Autonomy.h"
#include "people/live/ZebObject.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/RelationshipData.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "savegame/ZebRelationship.h"
#include "symbols/Tweaks.h"
#include "toolkit/UIList.h"
#include "toolkit/UIListItem.h"
#include "world/live/MapObject.h"
#include "worldview/ui/IconLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::Symbol;
using qf::app::ZebObject;

constexpr const char* kLifePlayer = "ZEB_PLAYER_CREATED";
constexpr const char* kLifePartner = "ZEB_PLAYER_PARTNER";
constexpr int64_t kLifeActionLimitMs = int64_t(10) * 60 * 1000;

float LifeFriendship(const ZebObject& zeb, const ZebObject& other)
{
    return zeb.GetZebRecord()->GetRelationship(other.GetID()).GetFriendshipLevel();
}

Symbol LifeState(const ZebObject& zeb, const ZebObject& other)
{
    return zeb.GetZebRecord()->GetRelationship(other.GetID()).GetRelationshipState();
}

// The labels of the menu the scene prepared for the last tap.
std::vector<std::string> LifeMenuLabels(qf::app::SceneGame& scene)
{
    std::vector<std::string> labels;
    const auto& menu = scene.GetContextMenuLayer()->GetPreparedMenu();
    for (int index = 0; menu && index < menu->GetItemCount(); ++index)
        labels.emplace_back(menu->GetItem(index)->GetLabel().c_str());
    return labels;
}

const qf::app::ContextMenuItem* LifeMenuItem(qf::app::SceneGame& scene, const char* label)
{
    const auto& menu = scene.GetContextMenuLayer()->GetPreparedMenu();
    for (int index = 0; menu && index < menu->GetItemCount(); ++index)
        if (menu->GetItem(index)->GetLabel() == Symbol(label))
            return menu->GetItem(index);
    return nullptr;
}

TEST(ContextMenuOnTheLot, ThePlayerTapsThePartnerPicksTheConversationAndBothTalkAsFriendshipRises)
{
    struct Case {
        const char* m_What;
        std::vector<const char*> m_GoalsCompleted;
        // The conversations the menu offers, in order.
        std::vector<std::string> m_Conversations;
    };
    const Case cases[] = {
        // The tutorial's own conversation needs a trigger of the relationship
        // data, which acquaintances do not have: no conversation is offered.
        {"during the tutorial", {}, {}},
        {"past the tutorial",
         {"GOAL_TUTE_INTERACTWITHZEB", "GOAL_MAKE_ACQUAINTANCE"},
         {"STRING_ACTION_CONVERSATION", "STRING_ACTION_BENICE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        zt::LotSimulation simulation;
        ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
        qf::app::SceneGame& scene = simulation.GetScene();
        ZebObject* player = simulation.GetZeb(kLifePlayer);
        ZebObject* partner = simulation.GetZeb(kLifePartner);
        ASSERT_TRUE(player && partner);
        ASSERT_EQ(scene.GetPlayerZebObject(), player);
        // The two tutorial goals are active during the tutorial and past it
        // have left the keeper's list and slots.
        qf::app::GoalKeeper& goals = *scene.GetSceneGoalKeeper();
        for (const char* goal : { "GOAL_TUTE_INTERACTWITHZEB", "GOAL_MAKE_ACQUAINTANCE" })
            goals.GetSaveGame()->GetGoalList().GetMainGoalList().AddActiveGoal(Symbol(goal), 0);
        for (const char* goal : c.m_GoalsCompleted)
            qf::app::CompleteTutorialGoal(goals, Symbol(goal));

        scene.ProcessInputForMapObject(partner);
        std::vector<std::string> conversations;
        for (const std::string& label : LifeMenuLabels(scene))
            if (label.rfind("STRING_ACTION_BE", 0) == 0 || label == "STRING_ACTION_CONVERSATION")
                conversations.push_back(label);
        EXPECT_EQ(conversations, c.m_Conversations);
        const qf::app::ContextMenuItem* talk = LifeMenuItem(scene, "STRING_ACTION_CONVERSATION");
        if (c.m_Conversations.empty() || talk == nullptr)
            continue;

        // The tap opened the menu in the scene's context-menu layer; the
        // press runs the entry at once and the menu closes on the layer's
        // next update.
        qf::app::ContextMenuLayer* layer = scene.GetContextMenuLayer();
        ASSERT_TRUE(layer && layer->IsMenuOpen());
        const float before = LifeFriendship(*player, *partner);
        talk->Choose();
        ASSERT_EQ(player->GetCurrentActionID(), Symbol("ACTION_CONVERSATION"));
        EXPECT_TRUE(layer->IsMenuOpen());
        layer->OnUpdate(qf::Timestep(16));
        EXPECT_TRUE(qf::app::FinishContextMenuClose(*layer));
        EXPECT_FALSE(scene.IsContextMenuOpen());
        EXPECT_EQ(player->GetZebActionArg1(), partner);
        bool talked = false;
        bool listened = false;
        const int64_t limit = simulation.GetElapsedMs() + kLifeActionLimitMs;
        while (simulation.GetElapsedMs() < limit && player->GetCurrentActionID() == Symbol("ACTION_CONVERSATION")) {
            talked = talked || player->GetZebPhaseID() == Symbol("PHASE_TALK");
            listened = listened || (partner->GetCurrentActionID() == Symbol("ACTION_CONVERSATION_LISTEN") &&
                                    partner->GetZebPhaseID() == Symbol("PHASE_LOOPANIM"));
            simulation.Step();
        }
        EXPECT_TRUE(talked);
        EXPECT_TRUE(listened);
        EXPECT_GT(LifeFriendship(*player, *partner), before);
    }
}

TEST(RelationshipOnTheLot, TalkingMakesTheAcquaintancesFriendsAndTheMilestonePaysThePersonAndTheScene)
{
    zt::LotSimulation simulation;
    ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
    ZebObject* player = simulation.GetZeb(kLifePlayer);
    ZebObject* partner = simulation.GetZeb(kLifePartner);
    ASSERT_TRUE(player && partner);
    const qf::app::RelationshipData* data = qf::app::RelationshipData::m_Instance;
    ASSERT_NE(data, nullptr);
    const Symbol friends("RELATIONSHIP_FRIEND");
    const int coins = data->GetStateTransitionZebcoins(friends);
    const int xp = data->GetStateTransitionXP(friends);
    ASSERT_GT(coins, 0);
    ASSERT_GT(xp, 0);
    ASSERT_EQ(LifeState(*player, *partner), Symbol("RELATIONSHIP_ACQUAINTANCE"));

    // The player talks to the partner, each talk once the last has ended on
    // both sides; the frame in which they became friends, and what the save
    // gained in it.
    const std::shared_ptr<qf::app::SaveGame>& save = simulation.GetSave();
    int talkXP = -1;
    int moneyGained = 0;
    int xpGained = 0;
    bool became = false;
    for (int talk = 0; talk < 6 && !became; ++talk) {
        const int64_t limit = simulation.GetElapsedMs() + kLifeActionLimitMs;
        while (simulation.GetElapsedMs() < limit &&
               partner->GetCurrentActionID() == Symbol("ACTION_CONVERSATION_LISTEN"))
            simulation.Step();
        const int before = save->GetMetascoreXP();
        player->QueueZebAction(Symbol("ACTION_CONVERSATION"), partner, qf::app::Tile(), Symbol(), 0);
        while (!became && simulation.GetElapsedMs() < limit &&
               player->GetCurrentActionID() == Symbol("ACTION_CONVERSATION")) {
            const int money = save->GetMoney();
            const int experience = save->GetMetascoreXP();
            simulation.Step();
            if (LifeState(*player, *partner) == friends) {
                became = true;
                moneyGained = save->GetMoney() - money;
                xpGained = save->GetMetascoreXP() - experience;
            }
        }
        // What a talk earns without a milestone.
        if (!became && talkXP < 0)
            talkXP = save->GetMetascoreXP() - before;
    }
    ASSERT_TRUE(became) << "friendship " << LifeFriendship(*player, *partner);
    ASSERT_GT(talkXP, 0);
    EXPECT_EQ(LifeState(*partner, *player), friends);
    // The person pays the milestone, and the scene pays it again on top; the
    // talk that made them friends ended in the same frame.
    EXPECT_EQ(moneyGained, 2 * coins);
    EXPECT_EQ(xpGained, 2 * xp + talkXP);
}

// A floating money value over a person, as the icon layer is asked for it.
class LifeMoneyIcons final : public qf::app::IconLayer {
public:
    void AddMoneyEffect(const qf::app::MapObject* object, const Vectormath::Aos::Point3& position, int amount,
                        int index) override
    {
        (void)position;
        (void)index;
        m_Money.push_back({object, amount});
    }
    struct Shown {
        const qf::app::MapObject* m_Over;
        int m_Amount;
    };
    std::vector<Shown> m_Money;
};

// The meal pick list that the fridge's menu opens in the context-menu layer
// (the picker's own while no game layer has one), and a press on the
// snack's entry there, as the player's.
class LifeSnackPicker {
public:
    LifeSnackPicker() { qf::app::RegisterPickListTestLayouts(); }
    // Whether a meal list was prepared, and its snack pressed.
    bool ChooseSnack()
    {
        qf::app::ContextMenuLayer* layer = qf::app::ContextMenuLayer::GetContextMenuLayer();
        // The tap opens what the fridge prepared.
        auto* list = layer ? dynamic_cast<qf::app::PlantSeedContextMenu*>(layer->GetCurrentData().m_Menu.get())
                           : nullptr;
        if (!list || list->GetAbstractType() != Symbol("OBJECT_ABSTRACT_MEAL"))
            return false;
        const std::shared_ptr<qf::app::UIListItem> snack = list->GetList()->FindListItem(Symbol("OBJECT_MEAL_SNACK"));
        if (!snack)
            return false;
        list->OnListItemClicked(snack.get());
        return true;
    }

private:
    qf::app::ContextMenuLayer m_Layer;
};

TEST(MoneyOnTheLot, AMealMadeFromTheFridgeCostsTheSnacksPriceWithAFloatingValue)
{
    struct Case {
        const char* m_What;
        bool m_CanPay;
    };
    const Case cases[] = {{"with money", true}, {"without money", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        zt::LotSimulation simulation;
        ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
        qf::app::GameLayer game;
        auto owned = std::make_unique<LifeMoneyIcons>();
        LifeMoneyIcons& icons = *owned;
        game.SetIconLayer(std::move(owned));
        LifeSnackPicker picker;
        qf::app::SceneGame& scene = simulation.GetScene();
        ZebObject* player = simulation.GetZeb(kLifePlayer);
        qf::app::MapObject* fridge = scene.FindFirstObjectOfType(Symbol("OBJECT_FRIDGE_BASIC"));
        ASSERT_TRUE(player && fridge);
        const std::shared_ptr<qf::app::SaveGame>& save = simulation.GetSave();
        // The meal is bought at home: the snack's price times the fee.
        const qf::app::ObjectType* snack = qf::app::ObjectFactory::GetInstance()->GetObjectType(Symbol("OBJECT_MEAL_SNACK"));
        ASSERT_NE(snack, nullptr);
        const int price =
            int(std::trunc(float(snack->m_Price.GetCost(false).m_Zebcoins) * float(qf::app::Tweaks::BUY_INGREDIENTS_FROM_HOME_FEE)));
        ASSERT_GT(price, 0);
        if (!c.m_CanPay)
            save->AdjustMoneyNoTelemetry(-save->GetMoney());
        ASSERT_EQ(save->GetMoney() >= price, c.m_CanPay);
        const int money = save->GetMoney();

        scene.ProcessInputForMapObject(fridge);
        EXPECT_TRUE(picker.ChooseSnack());
        bool ate = false;
        qf::app::MapObject* seat = nullptr;
        const int64_t limit = simulation.GetElapsedMs() + kLifeActionLimitMs;
        while (simulation.GetElapsedMs() < limit && player->GetCurrentActionID() == Symbol("ACTION_MAKEMEAL")) {
            ate = ate || player->GetZebPhaseID() == Symbol("PHASE_LOOPANIM");
            if (player->GetPostureObject() != nullptr)
                seat = player->GetPostureObject();
            simulation.Step();
        }
        EXPECT_NE(player->GetCurrentActionID(), Symbol("ACTION_MAKEMEAL")) << "still eating after the limit";
        EXPECT_EQ(ate, c.m_CanPay);
        EXPECT_EQ(save->GetMoney(), c.m_CanPay ? money - price : money);
        if (c.m_CanPay) {
            ASSERT_EQ(icons.m_Money.size(), 1u);
            EXPECT_EQ(icons.m_Money[0].m_Over, player);
            EXPECT_EQ(icons.m_Money[0].m_Amount, -price);
            // Neither the fridge nor the seat the meal was eaten at keeps a
            // cooked meal.
            ASSERT_NE(seat, nullptr);
            for (qf::app::MapObject* object : {fridge, seat})
                EXPECT_EQ(object->GetPersistentValue("meal_made", Symbol()), Symbol()) << object->GetType().c_str();
        } else {
            EXPECT_TRUE(icons.m_Money.empty());
        }
    }
}

TEST(RelationshipOnTheLot, AutonomyFindsThePartnerTalkableButNeverThePlayersPerson)
{
    zt::LotSimulation simulation;
    ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
    ZebObject* player = simulation.GetZeb(kLifePlayer);
    ZebObject* partner = simulation.GetZeb(kLifePartner);
    ASSERT_TRUE(player && partner);
    for (ZebObject* zeb : {player, partner})
        zeb->CancelQueuedActions();
    simulation.Step();
    const Symbol chat("AUTONOMY_CHAT_WITH_SOMEONE");
    const qf::app::Autonomy::ActionData found = qf::app::Autonomy().ActionIsPossible(player, chat, Symbol());
    EXPECT_TRUE(found.m_Valid);
    EXPECT_EQ(found.m_Object, partner);
    EXPECT_FALSE(qf::app::Autonomy().ActionIsPossible(partner, chat, Symbol()).m_Valid);
}

} // namespace
