// A find from play to the save, on the shipped content and the starter lot:
// the player runs a fishing action whose hobby phases draw and report a find,
// the collection's dialogs queue in the director in their order, and
// dismissing them one by one pays each one's rewards into the save.
#include "RecordingNotificationDirector.h"
#include "LayoutFactoryTestSupport.h"
#include "LotSimulation.h"

#include "app/SceneGame.h"
#include "data/Triggers.h"
#include "definitions/ActionFactory.h"
#include "definitions/StoredEnumTestSupport.h"
#include "game/IGameApplication.h"
#include "game/Random.h"
#include "goals/Collectibles.h"
#include "goals/ui/CollectibleDialogs.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/DivingHobby.h"
#include "people/live/GhostData.h"
#include "people/live/MinigameComponent.h"
#include "people/live/ZebObject.h"
#include "qf/serialization/Database.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameCollections.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::Symbol;
using qf::app::ZebObject;

constexpr const char* kFindPlayer = "ZEB_PLAYER_CREATED";
constexpr const char* kFindAction = "ACTION_TEST_GO_FISHING";
constexpr const char* kFindHobby = "HOBBY_FISHING";
// The pond set: the first two are found before the run, the third is the
// find, which completes the set but not the collection.
constexpr const char* kFindFirst = "OBJECT_FISH_MINNOW";
constexpr const char* kFindSecond = "OBJECT_FISH_PERCH";
constexpr const char* kFindItem = "OBJECT_FISH_CARP";
constexpr const char* kFindSet = "SET_FISH_POND";

// The application as the find reaches it: the lot's own for people and
// draws, plus a director and a layout factory over the published layouts.
class FindApplication final : public qf::app::IGameApplication {
public:
    FindApplication() : m_Lot(qf::app::GetApplication()) { qf::app::RegisterApplication(this); }
    ~FindApplication() { qf::app::RegisterApplication(m_Lot); }
    FindApplication(const FindApplication&) = delete;
    FindApplication& operator=(const FindApplication&) = delete;

    qf::app::MAZModelFactory* GetMAZModelFactory() override { return m_Lot->GetMAZModelFactory(); }
    int Rand(int low, int high) override { return m_Lot->Rand(low, high); }
    int RandPercent() override { return m_Lot->RandPercent(); }
    qf::app::UILayoutFactory* GetLayoutFactory() override { return &m_Layouts; }
    int GetWidth() const override { return qf::app::LayoutFactoryTestApplication::kWidth; }
    int GetHeight() const override { return qf::app::LayoutFactoryTestApplication::kHeight; }
    const std::shared_ptr<qf::app::NotificationDirector>& GetNotificationDirector() const override
    {
        return m_Director;
    }

    qf::app::RecordingNotificationDirector& Director() { return qf::app::Recorded(m_Director); }

private:
    qf::app::IGameApplication* m_Lot;
    qf::app::UILayoutFactory m_Layouts;
    std::shared_ptr<qf::app::NotificationDirector> m_Director = std::make_shared<qf::app::RecordingNotificationDirector>();
};

// The builders the game installs at start-up, removed again afterwards.
class FindDialogBuilders {
public:
    FindDialogBuilders() { qf::app::InstallCollectibleDialogBuilders(); }
    ~FindDialogBuilders() { qf::app::NotificationDirector::InstallCollectibleDialogBuilders({}); }
    FindDialogBuilders(const FindDialogBuilders&) = delete;
    FindDialogBuilders& operator=(const FindDialogBuilders&) = delete;
};

// The fishing action the hobby runs: its draw, then the report of a find
// that no fish stands for. The draw's phase has no label, so a find that
// would come as a fish keeps it running.
void AddFishingAction(qf::app::ActionFactory& factory)
{
    using namespace qf::app::test;
    auto database = std::make_shared<qf::serialization::Database>();
    AddStoredEnum(*database, "ActionFlag", { "Idle" });
    AddStoredEnum(*database, "ActorFlag", { "Adult" });
    AddStoredEnum(*database, "WalkSpeedFlags", { "Walk" });
    AddStoredEnum(*database, "AnimVariationFlag", { "Adult" });
    qf::serialization::Object action = AppendObject(ObjectArray(database->GetRoot(), "actions"));
    action.Set("actionid", kFindAction);
    for (const char* phaseId : { "PHASE_CHOOSE_MINIGAME_OBJECT", "PHASE_MINIGAME_OBJECT_COLLECTED" }) {
        qf::serialization::Object phase = AppendObject(ObjectArray(action, "phases"));
        phase.Set("phaseid", Symbol(phaseId));
        phase.Set<int32_t>("loop_time", -1);
        phase.GetOrCreateObject("phase_extra").Set("hobby_id", Symbol(kFindHobby));
    }
    ASSERT_TRUE(factory.ApplyDatabase(database));
}

// The first seed under which the hobby's draw gives the item as a plain find.
uint32_t SeedForPlainFind(const char* item)
{
    for (uint32_t seed = 1; seed < 10000; ++seed) {
        qf::app::Random::Seed(seed);
        const Symbol drawn = qf::app::MinigameComponent::ChooseCollectible(Symbol(kFindHobby));
        if (drawn == Symbol(item) && !qf::app::MinigameComponent::ShouldCreateMinigameActor(Symbol(kFindHobby), drawn))
            return seed;
    }
    return 0;
}

// The kinds of the queued requests, oldest first.
std::vector<std::string> QueuedKinds(const qf::app::RecordingNotificationDirector& director)
{
    std::vector<std::string> kinds;
    for (const qf::app::RecordingNotificationDirector::Request& request : director.GetQueue())
        kinds.push_back(request.m_Kind);
    return kinds;
}

bool IsTriggered(const char* trigger)
{
    return qf::app::Triggers::Get().IsActive(Symbol(trigger), qf::app::Triggers::s_empty);
}

// What the rewards reach in the save, read at one moment.
struct FindPurse {
    int m_Money = 0;
    int m_XP = 0;
    int m_Rods = 0;
    int m_Tokens = 0;
    bool m_RodUnlocked = false;
};

FindPurse ReadPurse(qf::app::SaveGame& save)
{
    return { save.GetMoney(), save.GetMetascoreXP(), save.GetInventory().GetQuantity(Symbol("OBJECT_PRIZE_FISHING_ROD")),
             save.GetTokenCount(Symbol("TOKEN_FISH_POND"), Symbol("TOKEN_TYPE_COLLECTIBLE")),
             IsTriggered("UNLOCK_PRIZE_FISHING_ROD") };
}

TEST(CollectibleFindOnTheLot, AFishingFindQueuesItsDialogsInOrderAndTheirDismissalPaysIntoTheSave)
{
    zt::LotSimulation simulation;
    ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
    FindApplication application;
    qf::app::RegisterTestLayouts("/published/layouts/layouts.sb");
    FindDialogBuilders builders;
    qf::app::ActionFactory* actions = qf::app::ActionFactory::GetInstance();
    ASSERT_NE(actions, nullptr);
    AddFishingAction(*actions);
    ASSERT_NE(qf::app::Collectibles::GetInstance(), nullptr);

    qf::app::SaveGame& save = *simulation.GetSave();
    qf::app::SaveGameCollections& records = save.GetCollections();
    ASSERT_EQ(records.AddFoundCollectible(Symbol(kFindFirst)), 1);
    ASSERT_EQ(records.AddFoundCollectible(Symbol(kFindSecond)), 1);
    ASSERT_FALSE(IsTriggered("UNLOCK_PRIZE_FISHING_ROD"));
    // Whatever the lot's start queued is out of the way.
    qf::app::RecordingNotificationDirector& director = application.Director();
    while (director.RemoveActiveNotification()) {
    }

    ZebObject* player = simulation.GetZeb(kFindPlayer);
    ASSERT_NE(player, nullptr);
    const uint32_t seed = SeedForPlainFind(kFindItem);
    ASSERT_NE(seed, 0u) << "no seed draws the carp as a plain find";
    // The player idles after the lot's opening personality moment; idle,
    // the player begins the action as it is queued, so its draw is the first
    // after the seed.
    for (int frame = 0; frame < 3000 && !player->IsIdle(); ++frame)
        simulation.Step();
    ASSERT_TRUE(player->IsIdle()) << player->GetCurrentActionID().c_str();
    qf::app::Random::Seed(seed);
    player->QueueZebAction(Symbol(kFindAction), nullptr, qf::app::Tile(), Symbol(), -1);
    // Both phases end as they begin: the action is over by the next frame.
    for (int frame = 0; frame < 50 && player->GetCurrentActionID() == Symbol(kFindAction); ++frame)
        simulation.Step();
    EXPECT_NE(player->GetCurrentActionID(), Symbol(kFindAction)) << "the action did not end";
    // The carp was found, and only the carp.
    EXPECT_EQ(records.GetCollectibleCount(Symbol(kFindItem)), 1);
    EXPECT_EQ(records.GetCollectibleCount(Symbol(kFindFirst)), 1);
    EXPECT_EQ(records.GetCollectibleCount(Symbol(kFindSecond)), 1);
    // No fish came to be caught.
    for (ZebObject* person : simulation.GetPeopleInLot())
        EXPECT_FALSE(person->IsType(Symbol("OBJECT_ABSTRACT_AUTONOMOUS_FISH"))) << person->GetID().c_str();

    // The first find, the set it completes, then the browser; the other sets
    // are open, so the collection is not complete.
    const std::vector<std::string> expected = { "FoundNewCollectibleDialog", "CollectibleSetCompleteDialog",
                                                "HobbyCollectiblesDialog" };
    ASSERT_EQ(QueuedKinds(director), expected);
    for (const qf::app::RecordingNotificationDirector::Request& request : director.GetQueue())
        EXPECT_NE(request.m_Notification, nullptr) << request.m_Kind << " was built from nothing";

    // Nothing is paid before a dialog leaves the queue.
    const FindPurse before = ReadPurse(save);
    EXPECT_EQ(before.m_Rods, 0);
    EXPECT_EQ(records.CollectibleGetLastGroup(Symbol(kFindItem)), Symbol());

    // The carp pays its 20 Zebcoins.
    ASSERT_TRUE(director.RemoveActiveNotification());
    const FindPurse afterItem = ReadPurse(save);
    EXPECT_EQ(afterItem.m_Money, before.m_Money + 20);
    EXPECT_EQ(afterItem.m_XP, before.m_XP);
    EXPECT_FALSE(afterItem.m_RodUnlocked);
    EXPECT_EQ(records.CollectibleGetLastGroup(Symbol(kFindItem)), Symbol("G_FISH_CARP"));

    // The pond set pays 100 XP and its Unlock (the rod, a rod in the
    // inventory and the pond's token); the 200 Zebcoins after the Unlock
    // are not paid.
    ASSERT_TRUE(director.RemoveActiveNotification());
    const FindPurse afterSet = ReadPurse(save);
    EXPECT_EQ(afterSet.m_XP, afterItem.m_XP + 100);
    EXPECT_EQ(afterSet.m_Money, afterItem.m_Money);
    EXPECT_TRUE(afterSet.m_RodUnlocked);
    EXPECT_EQ(afterSet.m_Rods, 1);
    EXPECT_EQ(afterSet.m_Tokens, 1);
    EXPECT_EQ(records.CollectibleGetLastGroup(Symbol(kFindSet)), Symbol("G_SET_FISH_POND"));
    EXPECT_EQ(records.CollectibleGetLastUnlocked(Symbol(kFindSet)), Symbol("UNLOCK_PRIZE_FISHING_ROD"));

    // The browser pays nothing, and the queue is empty.
    ASSERT_TRUE(director.RemoveActiveNotification());
    const FindPurse afterBrowser = ReadPurse(save);
    EXPECT_EQ(afterBrowser.m_Money, afterSet.m_Money);
    EXPECT_EQ(afterBrowser.m_XP, afterSet.m_XP);
    EXPECT_EQ(afterBrowser.m_Rods, 1);
    EXPECT_TRUE(director.GetQueue().empty()) << ::testing::PrintToString(QueuedKinds(director));
    EXPECT_EQ(records.CollectibleGetLastGroup(Symbol("COLLECTION_FISH")), Symbol());
}

// The hobbies' data of the shipped items, in each item's "extra" object,
// is what the mini-games read: tickets, fish chances, ghost taps and
// actions, dives and splashes.
TEST(CollectibleFindOnTheLot, TheShippedItemsDataReachesTheMiniGames)
{
    zt::LotSimulation simulation;
    ASSERT_TRUE(simulation.IsReady()) << simulation.GetError();
    const qf::app::Collectibles* collectibles = qf::app::Collectibles::GetInstance();
    const qf::app::ObjectFactory* types = qf::app::ObjectFactory::GetInstance();
    ASSERT_NE(collectibles, nullptr);
    ASSERT_NE(types, nullptr);
    using qf::app::MinigameComponent;

    const qf::app::Collection fishing = collectibles->GetCollection(Symbol(kFindHobby));
    EXPECT_EQ(MinigameComponent::GetSpawnTickets(fishing.GetItem(Symbol("OBJECT_FISH_MINNOW"))), 6);
    EXPECT_EQ(MinigameComponent::GetSpawnTickets(fishing.GetItem(Symbol("OBJECT_FISH_OARFISH"))), 1);
    // Chances of 100 and 0 percent whatever the draw.
    for (uint32_t seed : { 1u, 2u, 3u }) {
        qf::app::Random::Seed(seed);
        EXPECT_TRUE(MinigameComponent::ShouldCreateMinigameActor(Symbol(kFindHobby), Symbol("OBJECT_FISH_OARFISH")));
        EXPECT_FALSE(MinigameComponent::ShouldCreateMinigameActor(Symbol(kFindHobby), Symbol("OBJECT_FISH_MINNOW")));
    }

    const qf::app::ObjectType* wisp = types->GetObjectType(Symbol("OBJECT_GHOST_WISP"));
    ASSERT_NE(wisp, nullptr);
    EXPECT_EQ(qf::app::GhostData::GetMaxTaps(wisp), 3);
    EXPECT_FLOAT_EQ(qf::app::GhostData::GetMovementSpeed(wisp, 2), 1.6f);
    EXPECT_EQ(qf::app::GhostData::GetRunaroundAction(wisp), Symbol("ACTION_GHOST_RUNAROUND"));
    EXPECT_EQ(qf::app::GhostData::GetTapEffectID(wisp), Symbol("SPAWN_EFFECT_GHOST_TAP"));

    EXPECT_EQ(qf::app::DivingHobby::GetAnimationForMedal(Symbol("OBJECT_MEDAL_DIVE_BRONZE")), Symbol("ANIM_DIVE_1"));
    EXPECT_EQ(qf::app::DivingHobby::GetEffectForMedal(Symbol("OBJECT_MEDAL_DIVE_BRONZE")),
              Symbol("SPAWN_EFFECT_SPLASH_SMALL"));
}

} // namespace
