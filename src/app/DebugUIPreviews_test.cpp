// The developer previews and single debug actions over the test lot: the
// dialogs they queue, the milestone's pair of Zebs, the gardening token, the
// career level, the plant monsters, and the reload that waits for the next
// scene load.
#include "app/DebugUIPreviews.h"

#include "app/SceneGameTestLot.h"
#include "data/Triggers.h"
#include "NullPlatformDelegate.h"
#include "qf/Platform.h"
#include "savegame/SaveGameTokens.h"
#include "RecordingNotificationDirector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// Notes the careers it is given.
class DebugUIPreviewsZeb final : public TestLotZeb {
public:
    using TestLotZeb::TestLotZeb;
    // Notes the call as one string of career, level and start time, and does not pass it on to the
    // base class, so the test sees exactly what ChangeCareerLevel asked for.
    void SetCareer(const Symbol& career, int level, int startTimeIndex) override
    {
        m_Careers.push_back(std::string(career.c_str()) + " " + std::to_string(level) + " " +
                            std::to_string(startTimeIndex));
    }
    std::vector<std::string> m_Careers;
};

class DebugUIPreviewsScene final : public TestLotScene {
public:
    using TestLotScene::TestLotScene;
    // Makes the lot's Zebs the noting kind, which the cast in the career test relies on.
    qf::Ref<ZebObject> NewZebObject(std::shared_ptr<ZebRecord> record) override
    {
        return qf::Ref<ZebObject>(new DebugUIPreviewsZeb(this, std::move(record)));
    }
    NotificationDirector* GetNotificationDirector() const override { return m_Director; }
    // Not owned. It stays null until the fixture sets it, so a caller that asks earlier gets no
    // director.
    NotificationDirector* m_Director = nullptr;
};

// Notes the activation events it is sent.
class DebugUIPreviewsDelegate final : public zt::NullPlatformDelegate {
public:
    void OnActivate() override { m_Events.push_back("activate"); }
    void OnDeactivate() override { m_Events.push_back("deactivate"); }
    // Both events go into one list, so a test can check their order as well as their number.
    std::vector<std::string> m_Events;
};

class DebugUIPreviews : public SceneGameTestLot<DebugUIPreviewsScene> {
protected:
    void SetUp() override
    {
        SceneGameTestLot<DebugUIPreviewsScene>::SetUp();
        BuildLot();
        // Set after the lot is built, so that building it cannot queue anything here through the
        // scene's director and each test starts from an empty queue.
        m_Scene->m_Director = &m_Director;
    }

    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> kinds;
        for (const auto& request : m_Director.GetQueue())
            kinds.push_back(request.m_Kind);
        return kinds;
    }

    // The active Zebs become `ids`, in that order.
    void ActivateInOrder(const std::vector<const char*>& ids)
    {
        // The Zebs are taken out and added again because the milestone preview goes by the order
        // of the active Zebs, which adding them one by one decides.
        for (const char* id : { "ANN", "BOB", "BABY" })
            m_Scene->FlagZebForRemoval(Zeb(id));
        m_Scene->RemoveFlaggedZebs();
        // A failed assertion leaves only this helper; the calling test goes on with its next step.
        ASSERT_TRUE(m_Scene->GetZebs().Empty());
        for (const char* id : ids)
            m_Scene->AddToActiveZebs(Zeb(id));
    }

    int GardeningMaxCount() const
    {
        // The default of 0 makes a token without a maximum read the same as one lowered back to
        // zero.
        return m_Save->GetTokens().GetTokenObject(Symbol("gardening")).Get<int32_t>("max_count", 0);
    }

    RecordingNotificationDirector m_Director;
};

TEST_F(DebugUIPreviews, TheMilestoneTakesTheFirstAdultWithAZebAfterIt)
{
    // The recorded text holds the milestone as the symbol's integer, so the expected text is built
    // from the same conversion and not from a fixed number.
    const std::string milestone = std::to_string(int(Symbol("RELATIONSHIP_FRIENDS")));
    struct Case {
        std::vector<const char*> m_Order;
        std::string m_Shown;
    };
    // BOB before BABY shows that the second Zeb need not be an adult. ANN alone has no partner,
    // and in BABY, ANN the adult replaces the baby but nobody follows her.
    const std::vector<Case> cases = {
        { { "ANN", "BOB", "BABY" }, "RelationshipMilestoneDialog " + milestone + " ANN BOB" },
        { { "BABY", "BOB", "ANN" }, "RelationshipMilestoneDialog " + milestone + " BOB ANN" },
        { { "BOB", "BABY" }, "RelationshipMilestoneDialog " + milestone + " BOB BABY" },
        { { "ANN" }, "" },
        { { "BABY", "ANN" }, "" },
    };
    for (const Case& c : cases) {
        ActivateInOrder(c.m_Order);
        // The director is shared by the cases, so what the last one queued is drained first; the
        // call returns false once nothing is left.
        while (m_Director.RemoveActiveNotification()) {
        }
        m_Scene->DebugUIShowRelMilestone(Symbol("RELATIONSHIP_FRIENDS"));
        // An empty m_Shown stands for an empty queue, not for a queue holding one empty text.
        EXPECT_EQ(Kinds(), c.m_Shown.empty() ? std::vector<std::string>() : std::vector<std::string>({ c.m_Shown }))
            << c.m_Order.front();
    }
}

TEST_F(DebugUIPreviews, PreviewsOfThePlayersZebShowNothingWithoutOne)
{
    m_Save->SetPlayerZeb(Symbol());
    // Proves the premise: with a player still set, the empty queue expected below would say
    // nothing about the null checks.
    ASSERT_EQ(m_Scene->GetPlayerZeb(), nullptr);
    m_Scene->DebugUIShowGoToWorkDialog();
    m_Scene->DebugUIShowCareerPromotionDialog();
    m_Scene->DebugUIShowProposeMenu();
    EXPECT_TRUE(Kinds().empty());

    // The previews without a Zeb queue their dialogs all the same.
    m_Scene->DebugUIShowLevelUp();
    m_Scene->DebugUIShowWelcomeBack();
    m_Scene->DebugUIShowCloudsaveUpdate();
    EXPECT_EQ(Kinds(), std::vector<std::string>({ "LevelUpRewardDialog " + std::to_string(m_Save->GetMetascoreLevel()),
                                                  "WelcomeBackDialog", "CloudsaveUpdateDialog" }));
    // The recording director shows only that the dialog was asked for; this shows that the preview
    // also set the flag in the save.
    EXPECT_TRUE(m_Save->ShouldShowCloudsaveUpdateDialog());
}

TEST_F(DebugUIPreviews, TheGardeningOutfitsRegisterTheirTokenOnce)
{
    const Symbol outfits("EVENT_UNLOCK_GARDENING_OUTFITS");
    Symbol value;
    // Taking it back while no token is registered changes no token.
    m_Scene->DebugRemoveMAZUnlockAndToken(outfits);
    EXPECT_FALSE(m_Save->TokenRegistered(Symbol("gardening")));

    m_Scene->DebugAddMAZUnlockAndToken(outfits);
    // The second call finds the token registered and skips the adjustment, so the maximum stays at
    // 1.
    m_Scene->DebugAddMAZUnlockAndToken(outfits);
    EXPECT_TRUE(Triggers::Get().IsActive(outfits, value));
    EXPECT_EQ(GardeningMaxCount(), 1);

    m_Scene->DebugRemoveMAZUnlockAndToken(outfits);
    EXPECT_EQ(GardeningMaxCount(), 0);

    // Any other unlock only adds and removes its trigger.
    const Symbol other("EVENT_UNLOCK_TEST_HATS");
    m_Scene->DebugAddMAZUnlockAndToken(other);
    EXPECT_TRUE(Triggers::Get().IsActive(other, value));
    EXPECT_EQ(GardeningMaxCount(), 0);
    m_Scene->DebugRemoveMAZUnlockAndToken(other);
    // The second removal covers a key whose trigger is already gone.
    m_Scene->DebugRemoveMAZUnlockAndToken(other);
    EXPECT_FALSE(Triggers::Get().IsActive(other, value));
}

TEST_F(DebugUIPreviews, ChangingTheCareerLevelKeepsTheCareerAndItsStartTime)
{
    // The values are read before the call, so the expected text does not depend on what the call
    // does to the record.
    ZebRecord* record = Zeb("ANN")->GetZebRecord();
    ASSERT_NE(record, nullptr);
    const Symbol career = record->GetCareerID();
    const int level = record->GetCareerLevel();
    const int start = record->GetOptionalStartTimeIndex();
    auto* ann = static_cast<DebugUIPreviewsZeb*>(Zeb("ANN"));
    m_Scene->ChangeCareerLevel(ann, 1);
    // A null Zeb must add no entry, which is why one entry is expected after two calls.
    m_Scene->ChangeCareerLevel(nullptr, 1);
    EXPECT_EQ(ann->m_Careers, std::vector<std::string>({ std::string(career.c_str()) + " " +
                                                         std::to_string(level + 1) + " " + std::to_string(start) }));
}

TEST_F(DebugUIPreviews, DeletingPlantMonstersWithoutAnyChangesNothing)
{
    // With no monster and no stake that spawned one, neither loop has anything to change, so the
    // counter must stand still.
    const uint32_t changes = m_Scene->GetObjectChangeCounter();
    m_Scene->DeletePlantMonsters();
    EXPECT_EQ(m_Scene->GetObjectChangeCounter(), changes);

    auto* monster = AddObject(new TestLotObject("OBJECT_PLANT_MONSTER", "MONSTER", TileCorner(Tile(8, 8, 0)),
                                                TileCorner(Tile(9, 9, 0))));
    m_Scene->DeletePlantMonsters();
    EXPECT_TRUE(monster->IsFlaggedForDestroy());
}

TEST_F(DebugUIPreviews, ReloadingTheDefinitionsWaitsForTheNextSceneLoad)
{
    DebugUIPreviewsDelegate delegate;
    // The delegate is a local registered by its address, so it must be removed before the test
    // ends. The checks in between are EXPECTs, which do not leave the test early and skip that
    // removal.
    Platform::GetPlatform()->AddPlatformDelegate(&delegate);
    ReloadObjects();
    EXPECT_TRUE(IsReloadObjectsPending());
    // Nothing is swapped under the objects placed on the lot.
    EXPECT_TRUE(delegate.m_Events.empty());
    // Building the lot again is the next scene load. A single pair of events shows that the
    // request was served once.
    BuildLot();
    EXPECT_EQ(delegate.m_Events, std::vector<std::string>({ "deactivate", "activate" }));
    EXPECT_FALSE(IsReloadObjectsPending());
    Platform::GetPlatform()->RemovePlatformDelegate(&delegate);
}

} // namespace
} // namespace qf::app::test
