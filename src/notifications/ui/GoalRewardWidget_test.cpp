// A goal's reward entry: each currency's format and clip, and an entry that
// never reacts to taps.
#include "notifications/ui/GoalRewardWidget.h"

#include "RewardTestLayouts.h"
#include "qf/PointerEvent.h"
#include "qf/scene2dnew/AnimationClip.h"
#include "qf/scene2dnew/TextNode.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

// Checks an entry from the outside: after SetReward the tests look up the "VALUE" node and compare
// its text and the clip playing on it. They also cover an entry built without a layout entity and
// a press and release that must not reach the click handler. Each test creates its
// RewardTestApplication before it makes an entry.
TEST(GoalRewardWidget, EachRewardTypeShowsItsFormatAndPlaysItsCurrencyClip)
{
    test::RewardTestApplication application;
    struct Case {
        int m_Type;
        int m_Amount;
        const wchar_t* m_Text;
        const char* m_Clip;
    };
    const Case cases[] = {
        { GoalRewardWidget::REWARD_TYPE_XP, 40, L"#40", "XP" },
        { GoalRewardWidget::REWARD_TYPE_ZEBCOINS, 250, L"250 ZC", "ZEBCOINS" },
        { GoalRewardWidget::REWARD_TYPE_LIFESTYLE_POINTS, 3, L"3 LP", "LIFEPOINTS" },
        { GoalRewardWidget::REWARD_TYPE_CURRENCY3, 12, L"12 C3", "CURRENCY3" },
        // No currency: the plain number and no clip.
        { 4, 7, L"#7", nullptr },
        { -1, 7, L"#7", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Type);
        // A new entry for each row keeps the clip of an earlier row from showing up in the rows
        // that expect none.
        const auto entry =
            UILayoutFactory::CreateLayoutOfType<GoalRewardWidget>(Symbol("REWARD"), CString(test::kRewardEntryLayout));
        ASSERT_TRUE(entry);
        entry->SetReward(c.m_Type, c.m_Amount);
        const auto value = entry->GetCastNodeNoCreate<scene2d_new::Text>(CString("VALUE"));
        ASSERT_TRUE(value);
        EXPECT_EQ(value->GetText(), String(c.m_Text));
        // A clip of the entry plays on its children.
        if (c.m_Clip != nullptr) {
            ASSERT_TRUE(value->GetClip());
            EXPECT_EQ(value->GetClip()->GetName(), qf::Symbol(c.m_Clip));
        } else {
            EXPECT_FALSE(value->GetClip());
        }
    }
}

TEST(GoalRewardWidget, ALayoutWithoutTheValueNodeGetsOne)
{
    test::RewardTestApplication application;
    // With a null entity the entry starts without a "VALUE" node. The lookup below does not create
    // one, so finding it proves that SetReward did.
    GoalRewardWidget entry(nullptr);
    entry.SetReward(GoalRewardWidget::REWARD_TYPE_ZEBCOINS, 250);
    const auto value = entry.GetCastNodeNoCreate<scene2d_new::Text>(CString("VALUE"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->GetText(), String(L"250 ZC"));
}

TEST(GoalRewardWidget, AnEntryIsDisabledAndATapOnItDoesNothing)
{
    test::RewardTestApplication application;
    const auto entry =
        UILayoutFactory::CreateLayoutOfType<GoalRewardWidget>(Symbol("REWARD"), CString(test::kRewardEntryLayout));
    ASSERT_TRUE(entry);
    // The box spans 60 by 20 from the origin, so the taps at (30, 10) hit its centre and are
    // refused for the disabled state, not for missing.
    entry->SetBox(0, 0, 60, 20, true);
    int clicks = 0;
    entry->SetHandler(
        entry.get(), [&clicks](const UIButton*, uint32_t) { ++clicks; }, UIButton::ButtonEventClick);
    EXPECT_FALSE(entry->IsEnabled());
    EXPECT_FALSE(entry->OnEvent(PointerPressEvent(30, 10, 0)));
    EXPECT_FALSE(entry->OnEvent(PointerReleaseEvent(30, 10, 0)));
    // One 16 ms step follows, so that a click delivered only on update would be counted too.
    entry->OnUpdate(Timestep(16));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(entry->GetState(), UIButton::ButtonStateDisabled);
}

} // namespace
} // namespace qf::app
