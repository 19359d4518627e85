// The published level-up layout's buttons: each shows the text its
// sub-layout properties name, not the generic button's own (the texts are
// read by their ids: the locale fixture holds none of these strings).
#include "notifications/ui/LevelUpRewardDialog.h"

#include "LayoutFactoryTestSupport.h"
#include "TwoLocalesInterface.h"
#include "qf/scene2dnew/TextNode.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

TEST(PublishedLevelUpLayout, EachButtonShowsItsOwnText)
{
    LayoutFactoryTestApplication application;
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
    const auto dialog = UILayoutFactory::CreateLayoutOfType<LevelUpRewardDialog>(CString("hud_events_level_up"));
    ASSERT_TRUE(dialog);
    struct Case {
        const char* m_Button;
        const char* m_StringID;
    };
    const Case cases[] = {
        { "BTN_CONTINUE", "STRING_EVENT_CONTINUE" },
        { "BTN_SHARE_FACEBOOK", "STRING_LEVEL_UP_SHARE_FACEBOOK" },
        { "BTN_SHARE_TWITTER", "STRING_LEVEL_UP_SHARE_TWITTER" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Button);
        const auto button = dialog->GetCastNodeNoCreate<UIButton>(CString(c.m_Button));
        ASSERT_TRUE(button);
        const auto text = button->GetCastNodeNoCreate<scene2d_new::Text>(CString("TEXT"));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->GetStringID(), Symbol(c.m_StringID));
    }
}

} // namespace
} // namespace qf::app
