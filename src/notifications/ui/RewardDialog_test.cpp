// The reward dialog: its place in the queue, its picture centred at its own
// size, its text, and how it goes away.
#include "notifications/ui/RewardDialog.h"

#include "RewardTestLayouts.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/AnimationClip.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/scene2dnew/TextureImage.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

// Checks the reward dialog by itself, on small test layouts and with pictures that carry no
// texture, so that only their size and identity matter. The tests set the dialog's box first, then
// the picture, and compare the icon's edges with figures worked out by hand. The closing behaviour
// is checked by stepping the dialog through its transition and idle clip with fixed time steps.
// Tests that build a dialog from a layout keep a RewardTestApplication alive throughout.
std::shared_ptr<TextureImage> Picture(int width, int height)
{
    const BaseRectangle<int> whole { 0, 0, width, height };
    return std::make_shared<TextureImage>(midp::ReferenceCountedPointer<::m3g::Texture2D>(), width, height, whole,
                                          whole, false, 1);
}

std::shared_ptr<RewardDialog> MakeDialog()
{
    return UILayoutFactory::CreateLayoutOfType<RewardDialog>(CString(test::kRewardDialogLayout));
}

std::shared_ptr<scene2d_new::Sprite> Icon(RewardDialog& dialog)
{
    // The lookup never creates the node, so an icon found here came from the layout or from the
    // dialog's own SetImage.
    return dialog.GetCastNodeNoCreate<scene2d_new::Sprite>(CString("ICON_REPLACE"));
}

TEST(RewardDialog, IsALowPriorityFullScreenNoticeOfTheGameLayerThatHidesTheHUDAndWorldIcons)
{
    // No layout is needed: type, priority, flags and dismiss mode are settled by the constructor
    // and the member's default.
    const RewardDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetNotificationType(), NOTIFICATION_REWARD);
    // The number is checked beside the enumerator, so that renumbering the types shows up here.
    EXPECT_EQ(dialog.GetNotificationType(), 18);
    EXPECT_EQ(dialog.GetPriority(), NOTIFICATION_PRIORITY_LOW);
    // 0x100, 0x40, 0x20 and 0x8 together: the combined value of the four flags the constructor
    // passes.
    EXPECT_EQ(dialog.GetFlags(), 0x168);
    EXPECT_EQ(dialog.GetDismissMode(), DISMISS_MODE_NONE);
}

TEST(RewardDialog, ThePictureKeepsItsPixelSizeCentredOnTheDialogsBox)
{
    test::RewardTestApplication application;
    struct Case {
        float m_Left, m_Top, m_Right, m_Bottom;
        int m_Width, m_Height;
        float m_IconLeft, m_IconTop;
    };
    // Each icon corner is the box's corner plus half the spare room. The second box is 400 by 300,
    // which gives 312 + 360 / 2 = 492 and 234 + 280 / 2 = 374. In the third the spare room is
    // negative: (200 - 260) / 2 = -30 and (100 - 120) / 2 = -10.
    const Case cases[] = {
        { 0, 0, 200, 100, 40, 20, 80, 40 },
        // Moved with the layer: the centre moves with the box.
        { 312, 234, 712, 534, 40, 20, 492, 374 },
        // Larger than the dialog: it overhangs every edge alike.
        { 0, 0, 200, 100, 260, 120, -30, -10 },
        // An odd margin keeps its half point.
        { 0, 0, 201, 100, 40, 20, 80.5f, 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Right);
        SCOPED_TRACE(c.m_Width);
        const auto dialog = MakeDialog();
        ASSERT_TRUE(dialog);
        // SetBox takes a width and a height, so the case's right and bottom edges are converted.
        // It has to come before SetImage, which reads the box only when it is called.
        dialog->SetBox(c.m_Left, c.m_Top, c.m_Right - c.m_Left, c.m_Bottom - c.m_Top, true);
        const auto picture = Picture(c.m_Width, c.m_Height);
        dialog->SetImage(picture);
        const auto icon = Icon(*dialog);
        ASSERT_TRUE(icon);
        // The pointers are compared: the icon shows this very picture and not one of equal size.
        EXPECT_EQ(icon->GetImage(), picture);
        EXPECT_FLOAT_EQ(icon->GetLeft(), c.m_IconLeft);
        EXPECT_FLOAT_EQ(icon->GetTop(), c.m_IconTop);
        EXPECT_FLOAT_EQ(icon->GetRight() - icon->GetLeft(), float(c.m_Width));
        EXPECT_FLOAT_EQ(icon->GetBottom() - icon->GetTop(), float(c.m_Height));
        // A later layout pass keeps the placed picture.
        dialog->OnUpdate(Timestep(16));
        EXPECT_FLOAT_EQ(icon->GetLeft(), c.m_IconLeft);
        EXPECT_FLOAT_EQ(icon->GetTop(), c.m_IconTop);
    }
}

TEST(RewardDialog, AnEmptyOrUnknownPictureLeavesTheIconAsItWas)
{
    test::RewardTestApplication application;
    const auto dialog = MakeDialog();
    ASSERT_TRUE(dialog);
    dialog->SetBox(0, 0, 200, 100, true);
    const auto picture = Picture(40, 20);
    dialog->SetImage(picture);
    const auto icon = Icon(*dialog);
    ASSERT_TRUE(icon);

    // Neither an empty pointer nor a name without a picture may clear the icon or move it, so the
    // first picture's place is checked again after all three calls.
    dialog->SetImage(std::shared_ptr<TextureImage>());
    dialog->SetImage(CString("hud_events/no_such_picture.tif"));
    dialog->SetImage(CString(""));
    EXPECT_EQ(icon->GetImage(), picture);
    EXPECT_FLOAT_EQ(icon->GetLeft(), 80);
    EXPECT_FLOAT_EQ(icon->GetTop(), 40);
}

TEST(RewardDialog, ALayoutWithoutTheIconNodeGetsOneForThePicture)
{
    test::RewardTestApplication application;
    // A dialog made without a layout has neither node.
    RewardDialog dialog(nullptr);
    // The box alone is enough to centre the picture, even with no layout behind the dialog.
    dialog.SetBox(0, 0, 200, 100, true);
    const auto picture = Picture(40, 20);
    dialog.SetImage(picture);
    dialog.SetText(Symbol("STRING_TEST_REWARD_TEXT"));
    const auto icon = Icon(dialog);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->GetImage(), picture);
    EXPECT_FLOAT_EQ(icon->GetLeft(), 80);
    // Setting a text does not create its node, unlike setting a picture: the missing EVENT_TEXT
    // stays missing.
    EXPECT_EQ(dialog.GetCastNodeNoCreate<scene2d_new::Text>(CString("EVENT_TEXT")), nullptr);
}

TEST(RewardDialog, TheTextIdFillsTheEventTextAndTheEmptyIdHidesIt)
{
    test::RewardTestApplication application;
    const auto dialog = MakeDialog();
    ASSERT_TRUE(dialog);
    const auto text = dialog->GetCastNodeNoCreate<scene2d_new::Text>(CString("EVENT_TEXT"));
    ASSERT_TRUE(text);
    dialog->SetText(Symbol("STRING_TEST_REWARD_TEXT"));
    // The node shows the string stored for the id, not the id itself.
    EXPECT_EQ(text->GetText(), String(L"A cake"));
    EXPECT_TRUE(text->GetVisible());
    dialog->SetText(Symbol());
    // Only the visibility is checked; the test makes no demand on the text a hidden node keeps.
    EXPECT_FALSE(text->GetVisible());
}

TEST(RewardDialog, OnlyAnAnimatedDialogClosesItselfOnceItsIdleClipHasPlayed)
{
    test::RewardTestApplication application;
    using State = NotificationWidget::TransitionState;
    struct Case {
        const char* m_Name;
        const char* m_Layout;
        bool m_Animated;
        DismissMode m_Mode;
        // Once in: while the idle clip plays, and after it.
        State m_WhileIdle;
        // Comparing the two moments tells a dialog closed by the end of its clip from one that
        // closed at once for want of a clip.
        State m_AfterIdle;
    };
    const Case cases[] = {
        { "animated", test::kRewardDialogLayout, true, DISMISS_MODE_AFTER_IDLE,
          NotificationWidget::TRANSITION_STATE_SHOWN, NotificationWidget::TRANSITION_STATE_OUT },
        { "never set up", test::kRewardDialogLayout, false, DISMISS_MODE_NONE,
          NotificationWidget::TRANSITION_STATE_SHOWN, NotificationWidget::TRANSITION_STATE_SHOWN },
        // No idle clip to wait for: an animated one goes at once, where it
        // would otherwise stay up for good.
        { "animated without IDLE", test::kRewardDialogWithoutIdleLayout, true, DISMISS_MODE_AFTER_IDLE,
          NotificationWidget::TRANSITION_STATE_OUT, NotificationWidget::TRANSITION_STATE_OUT },
        { "never set up, without IDLE", test::kRewardDialogWithoutIdleLayout, false, DISMISS_MODE_NONE,
          NotificationWidget::TRANSITION_STATE_SHOWN, NotificationWidget::TRANSITION_STATE_SHOWN },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        const auto dialog = UILayoutFactory::CreateLayoutOfType<RewardDialog>(CString(c.m_Layout));
        ASSERT_TRUE(dialog);
        // The mode has to be set before the dialog is displayed, because it is read when the idle
        // clip starts.
        if (c.m_Animated)
            dialog->SetupAnimated();
        EXPECT_EQ(dialog->GetDismissMode(), c.m_Mode);
        dialog->NotificationDisplaying();
        // Being displayed only starts the transition in; the idle clip waits until that has ended.
        EXPECT_EQ(dialog->GetTransitionState(), NotificationWidget::TRANSITION_STATE_IN);
        // The 0.2 s transition in ends within the first 0.3 s.
        for (int update = 0; update < 3; ++update)
            dialog->OnUpdate(Timestep(100));
        // After 0.3 s the transition is over: an animated dialog with a clip is still shown, while
        // one without a clip is already on its way out.
        EXPECT_EQ(dialog->GetTransitionState(), c.m_WhileIdle);
        for (int update = 0; update < 3; ++update)
            dialog->OnUpdate(Timestep(100));
        // Another 0.3 s, 0.6 s in all, is enough for the test layout's idle clip to end.
        EXPECT_EQ(dialog->GetTransitionState(), c.m_AfterIdle);
        // A dialog counts as closing exactly in the cases that end in the transition out.
        EXPECT_EQ(dialog->IsClosing(), c.m_AfterIdle == NotificationWidget::TRANSITION_STATE_OUT);
    }
}

} // namespace
} // namespace qf::app
