// The relationship milestone dialog over its published layouts: the layout
// by the state's flags, the wedding's sound and completion, a missing Zeb,
// the move-in and the names put into the sentence.
#include "notifications/ui/RelationshipMilestoneDialog.h"

#include "savegame/RelationshipData.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"

#include "RewardDialogsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

// Runs the milestone dialog over the published layouts with two saved Zebs, Ann and Bo. The
// fixture wraps each record in a fake that notes its interruptions and registers it with the scene
// under its id, which is how a wedding's completion reaches the Zebs after the dialog was set up.
// Make asks the NotificationDirector for the milestone's layout, builds the dialog and runs Setup;
// Continue then taps its button. The tests read the results from the dialog's nodes and from the
// fakes.
class RelationshipMilestoneDialogTest : public test::RewardDialogsTest {
protected:
    void SetUp() override
    {
        // The base goes first: the records below need the game and its database, and the scene
        // must already be known to the engine.
        test::RewardDialogsTest::SetUp();
        m_RecordA = std::make_unique<ZebRecord>(&Game(), Game().GetDatabasePointer(), NewZeb("ZEB_TEST_A"));
        m_RecordB = std::make_unique<ZebRecord>(&Game(), Game().GetDatabasePointer(), NewZeb("ZEB_TEST_B"));
        m_RecordA->SetFirstName(String(L"Ann"));
        m_RecordB->SetFirstName(String(L"Bo"));
        m_A = std::make_unique<test::InterruptedZeb>(Symbol(), m_RecordA.get());
        m_B = std::make_unique<test::InterruptedZeb>(Symbol(), m_RecordB.get());
        // The keys repeat the ids given to the records, since the scene finds a Zeb by its id
        // text. The map holds plain pointers and owns neither fake.
        m_Scene.m_Zebs = { { "ZEB_TEST_A", m_A.get() }, { "ZEB_TEST_B", m_B.get() } };
    }
    std::shared_ptr<RelationshipMilestoneDialog> Make(const Symbol& milestone, const IZebObject* a,
                                                      const IZebObject* b)
    {
        const auto dialog = UILayoutFactory::CreateLayoutOfType<RelationshipMilestoneDialog>(
            CString(NotificationDirector::GetMilestoneLayout(milestone)));
        // A layout that could not be built comes back as null without Setup, so the calling test
        // reports it.
        if (dialog)
            dialog->Setup(milestone, a, b);
        return dialog;
    }
    static void Continue(RelationshipMilestoneDialog& dialog)
    {
        // The lookup creates nothing and its result is used unchecked, so the layout has to
        // contain BTN_CONTINUE.
        dialog.GetCastNodeNoCreate<UIButton>(CString("BTN_CONTINUE"))->OnClick();
    }

    // The fakes keep plain pointers to these records. Members are destroyed in reverse order, so
    // declaring the records first lets them outlive the fakes.
    std::unique_ptr<ZebRecord> m_RecordA;
    std::unique_ptr<ZebRecord> m_RecordB;
    std::unique_ptr<test::InterruptedZeb> m_A;
    std::unique_ptr<test::InterruptedZeb> m_B;
};

TEST_F(RelationshipMilestoneDialogTest, TheLayoutFollowsTheStatesFlags)
{
    const RelationshipData* relationships = RelationshipData::m_Instance;
    // The layouts expected below come from the states' flags, so the test stops here when no
    // relationship data is loaded.
    ASSERT_NE(relationships, nullptr);
    struct Case {
        const char* milestone;
        const char* layout;
    };
    const Case cases[] = {
        { "ACTION_ASKTOMOVEIN", "hud_event_housemates" },
        // Flags 54: bits 4 and 2 both, the date wins.
        { "RELATIONSHIP_SPOUSE", "hud_event_date" },
        { "RELATIONSHIP_ENEMY", "hud_event_enemies" },
        { "RELATIONSHIP_FRIEND", "hud_event_friends" },
        { "RELATIONSHIP_NOT_A_STATE", "hud_event_friends" },
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(NotificationDirector::GetMilestoneLayout(Symbol(c.milestone)), c.layout) << c.milestone;
        // A correct name is not enough: the layout must also exist under that name and build a
        // dialog.
        EXPECT_NE(Make(Symbol(c.milestone), m_A.get(), m_B.get()), nullptr) << c.layout << " is published";
    }
}

TEST_F(RelationshipMilestoneDialogTest, AWeddingsContinueMakesBothZebsCompleteOnlyWhenBothAreThere)
{
    struct Case {
        const char* name;
        bool second;
        size_t interrupts;
    };
    // With Bo missing, Ann is not interrupted either, although she is still registered with the
    // scene.
    const Case cases[] = { { "both Zebs", true, 1 }, { "one Zeb missing", false, 0 } };
    for (const Case& c : cases) {
        // The fakes live through both cases, so the first case's record must not count in the
        // second.
        m_A->m_Interrupts.clear();
        m_B->m_Interrupts.clear();
        const auto dialog = Make(Symbol(RELATIONSHIP_SPOUSE), m_A.get(), c.second ? m_B.get() : nullptr);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetDisplaySound(), Symbol(SOUND_EVENT_GETMARRIED)) << c.name;
        EXPECT_FALSE(dialog->GetQuietMusic()) << c.name;
        dialog->NotificationDisplaying();
        Continue(*dialog);
        // The tap closes the dialog in both cases; only the completion depends on the second Zeb.
        EXPECT_TRUE(dialog->IsClosing()) << c.name;
        EXPECT_EQ(m_A->m_Interrupts.size(), c.interrupts) << c.name;
        EXPECT_EQ(m_B->m_Interrupts.size(), c.interrupts) << c.name;
        if (c.interrupts > 0) {
            EXPECT_EQ(m_A->m_Interrupts[0], "ACTION_COMPLETE") << c.name;
        }
    }
}

TEST_F(RelationshipMilestoneDialogTest, TheSentenceNamesBothZebsAsTypedAndAMissingOneLeavesTheLayoutsTexts)
{
    const auto friends = Make(Symbol(RELATIONSHIP_FRIEND), m_A.get(), m_B.get());
    ASSERT_NE(friends, nullptr);
    EXPECT_EQ(friends->GetDisplaySound(), Symbol(SOUND_UI_GENERIC_RELATIONSHIPMS));
    EXPECT_EQ(TextOf(*friends, "HEADER_FRIENDS"), "Friends");
    EXPECT_EQ(TextOf(*friends, "TEXT_STATUS"), "Ann and Bo are now friends!");
    // The expected number is read from the same data, so a changed experience value does not break
    // the test.
    EXPECT_EQ(TextOf(*friends, "TEXT_XPVALUE"),
              "+" + std::to_string(RelationshipData::m_Instance->GetStateTransitionXP(Symbol(RELATIONSHIP_FRIEND))) +
                  " XP");

    const auto moveIn = Make(Symbol(ACTION_ASKTOMOVEIN), m_A.get(), m_B.get());
    ASSERT_NE(moveIn, nullptr);
    EXPECT_EQ(TextOf(*moveIn, "TEXT_STATUS"), "Ann has moved in with Bo!");
    // Moving in is an action and not a relationship state, and it brings no experience.
    EXPECT_EQ(TextOf(*moveIn, "TEXT_XPVALUE"), "+0 XP");

    // A typed name holding a placeholder is shown as typed.
    m_RecordA->SetFirstName(String(L"{1}"));
    // The fake reads the changed record, so the new name reaches this dialog. Filling the sentence
    // in repeated passes would replace the typed {1} with a value.
    const auto typed = Make(Symbol(ACTION_ASKTOMOVEIN), m_A.get(), m_B.get());
    EXPECT_EQ(TextOf(*typed, "TEXT_STATUS"), "{1} has moved in with Bo!");

    // Without the second Zeb: no sentence, no share button, the experience
    // still shown.
    const auto alone = Make(Symbol(RELATIONSHIP_FRIEND), m_A.get(), nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(TextOf(*alone, "TEXT_STATUS"), "");
    EXPECT_FALSE(alone->GetCastNodeNoCreate<UIButton>(CString("BTN_SHARE_FACEBOOK"))->GetVisible());
    // The earlier dialog has the same layout and both Zebs, which shows that the missing Zeb is
    // what hides the button.
    EXPECT_TRUE(friends->GetCastNodeNoCreate<UIButton>(CString("BTN_SHARE_FACEBOOK"))->GetVisible());
    EXPECT_NE(TextOf(*alone, "TEXT_XPVALUE"), "");
}

} // namespace
} // namespace qf::app
