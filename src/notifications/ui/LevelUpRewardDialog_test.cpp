// The level-up dialog over the published layouts and definitions: the group
// that fits each level's number of entries, the entries' order, the points
// paid once at set-up, the follow-ups skipped after a share, and the review
// question by level with the player's scripted answers.
#include "notifications/ui/LevelUpRewardDialog.h"
#include "notifications/ui/ObjectUnlockedListItem.h"
#include "data/MetascoreData.h"
#include "qf/PlatformSettings.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "savegame/GameDefinitionsTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecordTestSupport.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/Scrollable.h"
#include "toolkit/TextBox.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"

#include "LayoutFactoryTestSupport.h"
#include "RecordingMessageBoxes.h"
#include "TestAppEngine.h"

#include "RewardTestLayouts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qf::app {
namespace {

// Drives the dialog through its public calls on a test save, with the platform's answers and the
// tweaks under the test's control. SetUp stores the process-wide settings it or a test will
// change, then sets tweaks that keep the store message and review question quiet; TearDown puts
// the settings back and releases the save before the base cleans up. Tests of the follow-ups
// imitate the queue by calling NotificationDisplaying and then OnNotificationRemoved, while the
// list test calls PrepareUnlockedItems directly and so pays no points.
class LevelUpRewardDialogTest : public test::ZebRecordTest {
protected:
    void SetUp() override
    {
        test::ZebRecordTest::SetUp();
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        m_Definitions = std::make_unique<test::ScopedGameDefinitions>();
        // Built from an empty owner, this pointer refers to the fixture's game without owning it,
        // so releasing it deletes nothing. It also does not keep the game alive, which is why
        // TearDown takes it back.
        m_Engine.SetSaveGame(std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &Game()));
        m_Idiom = PlatformSettings::Get().m_Idiom;
        m_Answer = PlatformSettings::Get().m_MessageBoxAnswer;
        // TearDown restores these by index, so the order here must match the order there.
        m_Tweaks = { Tweaks::TWEAK_MTX_OFFER_START, Tweaks::TWEAK_MTX_OFFER_END, Tweaks::TWEAK_RATETHISAPP_LEVEL,
                     Tweaks::TWEAK_RATETHISAPP_MOD };
        // No store message and no review question unless a test asks.
        Tweaks::TWEAK_MTX_OFFER_START = 1000;
        // Start and end are equal, so only level 1000 would bring the message, far above the
        // levels the follow-up tests use.
        Tweaks::TWEAK_MTX_OFFER_END = 1000;
        Tweaks::TWEAK_RATETHISAPP_LEVEL = 1000;
        // Zero disables the repeated question; only the start level, 1000, could still ask.
        Tweaks::TWEAK_RATETHISAPP_MOD = 0;
    }
    void TearDown() override
    {
        Tweaks::TWEAK_MTX_OFFER_START = m_Tweaks[0];
        Tweaks::TWEAK_MTX_OFFER_END = m_Tweaks[1];
        Tweaks::TWEAK_RATETHISAPP_LEVEL = m_Tweaks[2];
        Tweaks::TWEAK_RATETHISAPP_MOD = m_Tweaks[3];
        PlatformSettings::Get().m_MessageBoxAnswer = m_Answer;
        PlatformSettings::Get().m_Idiom = m_Idiom;
        // Must come before the base's tear-down, as the engine's pointer does not keep the game
        // alive.
        m_Engine.SetSaveGame(nullptr);
        m_Definitions.reset();
        test::ZebRecordTest::TearDown();
        test::RestoreRewardTestFiles();
    }
    static std::shared_ptr<LevelUpRewardDialog> Make()
    {
        // Can return null when the layout cannot be created, so tests check the result before
        // using it.
        return UILayoutFactory::CreateLayoutOfType<LevelUpRewardDialog>(CString("hud_events_level_up"));
    }
    static bool Visible(LevelUpRewardDialog& dialog, SymbolConstant group)
    {
        const auto node = dialog.GetCastNodeFromSymbolNoCreate<LayoutWidget>(Symbol(group));
        // A group without a node counts as hidden.
        return node && node->GetVisible();
    }

    // Ties the layouts' widget type names to the classes to create. The dialog casts its nodes to
    // types such as Scrollable and TextBox, and those casts succeed only if the nodes were made as
    // such.
    LayoutFactoryTestApplication m_Application{ {
        { "Auto", &UILayoutFactory::CreateWidgetOfType<LayoutWidget> },
        { "ScrollH", &UILayoutFactory::CreateWidgetOfType<Scrollable> },
        { "TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox> },
        { "Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail> },
        { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
    } };
    TestAppEngine m_Engine;
    std::unique_ptr<test::ScopedGameDefinitions> m_Definitions;
    int32_t m_Idiom = -1;
    int32_t m_Answer = 0;
    std::vector<int> m_Tweaks;
};

TEST_F(LevelUpRewardDialogTest, EachLevelShowsTheGroupForItsNumberOfEntriesWithTheListScrolledInIt)
{
    const MetascoreData* metascore = MetascoreData::GetInstance();
    ASSERT_NE(metascore, nullptr);
    // Checked once before the loops, so a missing layout stops the test here with a clear message
    // and not at a null dialog inside.
    ASSERT_NE(Make(), nullptr) << "the published layout";
    int levelsWithEntries = 0;
    // Idiom 1 stands for the iPad case, the only one where four entries expect BASE_4.
    for (const int idiom : { 0, 1 }) {
        PlatformSettings::Get().m_Idiom = idiom;
        // Goes one past the top level, so a level outside the table is tried as well.
        for (int level = 1; level <= int(metascore->GetMaxLevel()) + 1; ++level) {
            SCOPED_TRACE(testing::Message() << "idiom " << idiom << ", level " << level);
            // A new dialog for each level, so visibility left by the previous one cannot hide a
            // mistake.
            const auto dialog = Make();
            dialog->PrepareUnlockedItems(level);
            const size_t count = dialog->GetUnlockedList()->GetItemCount();
            // Guards against an empty pass: if no level had entries, the checks of the scroll area
            // would not run at all.
            levelsWithEntries += count > 0 ? 1 : 0;
            const SymbolConstant expected = count == 0   ? SYMBOL_NULL
                                            : count == 1 ? BASE_1
                                            : count == 2 ? BASE_2
                                            : count == 3 ? BASE_3
                                            : count == 4 ? (idiom == 1 ? BASE_4 : BASE_MAX)
                                                         : BASE_MAX;
            // Checks all five groups, so a second visible group fails too. With SYMBOL_NULL
            // expected, none may be visible.
            for (const SymbolConstant group : { BASE_1, BASE_2, BASE_3, BASE_4, BASE_MAX })
                EXPECT_EQ(Visible(*dialog, group), group == expected) << Symbol(group).c_str();
            if (count > 0) {
                ASSERT_NE(dialog->GetUnlockedScroll(), nullptr);
                EXPECT_EQ(dialog->GetUnlockedScroll()->GetScrolledNode(), dialog->GetUnlockedList());
            }
        }
    }
    EXPECT_GT(levelsWithEntries, 0) << "the published data unlock nothing at any level";
}

TEST_F(LevelUpRewardDialogTest, EntriesSortByTheirKeysTextsSoACategorySitsTogether)
{
    struct Case {
        const char* a;
        const char* b;
        // Only the sign is expected, because strcmp promises no particular magnitude.
        int sign;
    };
    const Case cases[] = {
        { "OBJECT_ABSTRACT_CHAIR", "OBJECT_ABSTRACT_TABLE", -1 },
        { "OBJECT_ABSTRACT_TABLE", "OBJECT_ABSTRACT_CHAIR", 1 },
        { "OBJECT_ABSTRACT_CHAIR", "OBJECT_ABSTRACT_CHAIR", 0 },
        // Byte order: upper case before lower case, a prefix first.
        { "OBJECT_Z", "OBJECT_a", -1 },
        { "SURFACE", "SURFACE_WOOD", -1 },
    };
    for (const Case& c : cases) {
        // Built without a layout, since the comparison reads nothing but the sort key; the
        // identifiers A and B play no part in the result.
        const auto a = std::make_shared<ObjectUnlockedListItem>(Symbol("A"), nullptr);
        const auto b = std::make_shared<ObjectUnlockedListItem>(Symbol("B"), nullptr);
        a->SetSortKey(Symbol(c.a));
        b->SetSortKey(Symbol(c.b));
        const int result = LevelUpRewardDialog::CompareUnlockedItems(a, b);
        // Reduces the result to -1, 0 or 1: for a result of -7 this is 0 - 1, which is -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " against " << c.b;
    }
}

TEST_F(LevelUpRewardDialogTest, SetUpPaysTheSavesCurrentLevelOnceWhateverLevelIsPassed)
{
    const MetascoreData* metascore = MetascoreData::GetInstance();
    ASSERT_NE(metascore, nullptr);
    // The save stands at 3 while Setup is given 7, so a payment by the wrong level would show.
    Game().GetProgress().SetMetascoreLevel(3);
    const int points = metascore->GetLSPForLevel(3);
    ASSERT_NE(points, metascore->GetLSPForLevel(7)) << "the levels' points must differ to tell them apart";
    EXPECT_EQ(LevelUpRewardDialog::GetLSPGainedForLevel(), points);
    const int before = Game().GetLifestylePoints();
    const auto dialog = Make();
    ASSERT_NE(dialog, nullptr);
    dialog->Setup(7);
    EXPECT_EQ(Game().GetLifestylePoints(), before + points);
    // Showing and removing the dialog must not pay again, so the total is compared a second time
    // afterwards.
    dialog->NotificationDisplaying();
    dialog->OnNotificationRemoved();
    EXPECT_EQ(Game().GetLifestylePoints(), before + points);
}

TEST_F(LevelUpRewardDialogTest, AShareSinceTheLastDisplaySkipsTheFollowUps)
{
    Game().GetProgress().SetMetascoreLevel(4);
    // The range covers level 4 alone, where the save stands, so each run of the follow-ups brings
    // one store message to count.
    Tweaks::TWEAK_MTX_OFFER_START = 4;
    Tweaks::TWEAK_MTX_OFFER_END = 4;
    struct Case {
        const char* name;
        bool shareFirst;
        bool displayAgain;
        int storeMessages;
    };
    const Case cases[] = {
        { "closed", false, false, 1 },
        { "shared, then closed", true, false, 0 },
        // Put back after a share and shown again: the new display forgets it.
        { "shared, put back, shown again", true, true, 1 },
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so its count starts afresh.
        test::RecordingMessageBoxes boxes;
        const auto dialog = Make();
        ASSERT_NE(dialog, nullptr);
        dialog->NotificationDisplaying();
        if (c.shareFirst)
            dialog->ShareFacebook(4);
        if (c.displayAgain) {
            // This removal follows a share and must bring no message; the display after it clears
            // the mark, and the last removal then brings the one expected.
            dialog->OnNotificationRemoved();
            EXPECT_EQ(boxes.m_Texts, 0) << c.name;
            dialog->NotificationDisplaying();
        }
        dialog->OnNotificationRemoved();
        EXPECT_EQ(boxes.m_Texts, c.storeMessages) << c.name;
    }
}

TEST_F(LevelUpRewardDialogTest, TheReviewQuestionComesByLevelAndTheAnswerSetsTheReminder)
{
    // Start 10 with a step of 5: 15, 20 and 25 match, and so does 5, as -5 % 5 is 0; 17 leaves 2
    // and 7 leaves -3, so neither asks.
    Tweaks::TWEAK_RATETHISAPP_LEVEL = 10;
    Tweaks::TWEAK_RATETHISAPP_MOD = 5;
    struct Case {
        int level;
        bool reminder;
        int answer;
        bool reminderAfter;
    };
    const Case cases[] = {
        // The start level asks whatever the reminder says.
        { 10, false, 0, true },
        { 10, true, 1, false },
        // Later multiples ask only with the reminder on.
        { 15, true, 0, true },
        { 20, true, 1, false },
        { 25, true, 2, false },
        { 15, false, 0, false },
        { 17, true, 1, true },
        // The truncating remainder matches below the start level too.
        { 5, true, 1, false },
        { 7, true, 1, true },
        // No button pressed: nothing changes.
        { 15, true, -1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", reminder " << c.reminder << ", answer " << c.answer);
        Game().GetProgress().SetMetascoreLevel(c.level);
        // Set anew for each case, so the answer of one does not carry over into the next.
        Game().GetRewards().SetRateThisAppReminder(c.reminder);
        PlatformSettings::Get().m_MessageBoxAnswer = c.answer;
        const auto dialog = Make();
        ASSERT_NE(dialog, nullptr);
        dialog->NotificationDisplaying();
        dialog->OnNotificationRemoved();
        // The reminder also tells whether the question came. At 15 with the reminder off, answer 0
        // would have switched it on, and at 17 or 7 answer 1 would have switched it off; an
        // unchanged value there means that nothing was asked.
        EXPECT_EQ(Game().GetRewards().RateThisAppReminder(), c.reminderAfter);
    }
}

} // namespace
} // namespace qf::app
