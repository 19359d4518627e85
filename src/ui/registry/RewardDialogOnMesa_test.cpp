// The cupcake reward as the player sees it: the published layout and picture,
// the two-locale fixture's text and fonts, drawn on Mesa while its idle clip
// plays, and its close of its own when that clip ends; and a goal's reward
// entries from the published layout, each showing its own currency's icon.
#include "notifications/ui/GoalRewardWidget.h"
#include "notifications/ui/RewardDialog.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "qf/Timestep.h"
#include "qf/math/Color.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/scene2dnew/TextureImage.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qf::app {
namespace {

TEST(RewardDialogOnMesa, TheCupcakeRewardShowsItsPictureCentredOverItsPanelAndClosesAfterItsIdleClip)
{
    constexpr int kWidth = LayoutFactoryTestApplication::kWidth;
    constexpr int kHeight = LayoutFactoryTestApplication::kHeight;
    zt::LayerMesaFrame frame(kWidth, kHeight);
    ASSERT_TRUE(frame.IsValid());
    LayoutFactoryTestApplication application;
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));

    // As the queue's cupcake reward sets it up.
    const auto dialog = UILayoutFactory::CreateLayoutOfType<RewardDialog>(CString("hud_events"));
    ASSERT_TRUE(dialog);
    LayoutLayer layer("reward");
    layer.SetSize(kWidth, kHeight);
    layer.AddLayoutChild(dialog);
    layer.OnUpdate(Timestep(16));
    dialog->SetText(Symbol(STRING_CUPCAKE));
    dialog->SetImage(CString("hud_events/events_icon_halocake.tif"));
    dialog->SetupAnimated();

    const auto text = dialog->GetCastNodeNoCreate<scene2d_new::Text>(CString("EVENT_TEXT"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetText(), String(L"A cupcake from above!"));
    const auto icon = dialog->GetCastNodeNoCreate<scene2d_new::Sprite>(CString("ICON_REPLACE"));
    ASSERT_TRUE(icon && icon->GetImage());
    const int pictureWidth = icon->GetImage()->GetWidth();
    const int pictureHeight = icon->GetImage()->GetHeight();
    EXPECT_EQ(icon->GetBounds().x, (kWidth - pictureWidth) / 2);
    EXPECT_EQ(icon->GetBounds().y, (kHeight - pictureHeight) / 2);
    EXPECT_EQ(icon->GetBounds().width, pictureWidth);

    // Shown: its transition in (0.3 s) has played and then half a second of
    // its idle clip, the glow behind the picture at its brightest.
    dialog->NotificationDisplaying();
    for (int update = 0; update < 20 && dialog->GetTransitionState() == NotificationWidget::TRANSITION_STATE_IN;
         ++update)
        layer.OnUpdate(Timestep(50));
    ASSERT_EQ(dialog->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
    for (int update = 0; update < 10; ++update)
        layer.OnUpdate(Timestep(50));
    EXPECT_FALSE(dialog->IsClosing());

    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(layer, pixels));
    // Probes, from the picture's top-left corner: the pink frosting, the
    // brown cup and the golden halo; the panel beside the picture and its
    // golden rim; the dimmed world outside the panel.
    const int left = icon->GetBounds().x;
    const int top = icon->GetBounds().y;
    const uint32_t frosting = pixels.GetPixel(left + 20, top + 24);
    EXPECT_GT(zt::PixelRed(frosting), 0xE0) << std::hex << frosting;
    EXPECT_GT(zt::PixelBlue(frosting), zt::PixelGreen(frosting)) << std::hex << frosting;
    const uint32_t cup = pixels.GetPixel(left + 20, top + 35);
    EXPECT_GT(zt::PixelRed(cup), zt::PixelGreen(cup)) << std::hex << cup;
    EXPECT_GT(zt::PixelGreen(cup), zt::PixelBlue(cup)) << std::hex << cup;
    const uint32_t halo = pixels.GetPixel(left + 12, top + 6);
    EXPECT_GT(zt::PixelGreen(halo), 0xA0) << std::hex << halo;
    EXPECT_LT(zt::PixelBlue(halo), 0x60) << std::hex << halo;
    const uint32_t panel = pixels.GetPixel(kWidth / 2 - 90, kHeight / 2);
    EXPECT_GT(zt::PixelBlue(panel), zt::PixelRed(panel)) << std::hex << panel;
    const uint32_t rim = pixels.GetPixel(kWidth / 2 - 110, kHeight / 2);
    EXPECT_GT(zt::PixelRed(rim), 0xC0) << std::hex << rim;
    const uint32_t world = pixels.GetPixel(8, 8);
    EXPECT_LT(zt::PixelRed(world) + zt::PixelGreen(world) + zt::PixelBlue(world), 0x20) << std::hex << world;
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/ui/registry/testdata/gl-references/RewardDialogCupcake.png"));

    // The rest of the idle clip: it closes by itself with its transition out.
    for (int update = 0; update < 40 && !dialog->IsClosing(); ++update)
        layer.OnUpdate(Timestep(50));
    EXPECT_TRUE(dialog->IsClosing());
    EXPECT_EQ(dialog->GetTransitionState(), NotificationWidget::TRANSITION_STATE_OUT);
}

TEST(RewardDialogOnMesa, EachRewardEntryShowsOnlyItsCurrencysIconBesideItsAmount)
{
    constexpr int kWidth = 120;
    constexpr int kHeight = 140;
    zt::LayerMesaFrame frame(kWidth, kHeight);
    ASSERT_TRUE(frame.IsValid());
    LayoutFactoryTestApplication application;
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
    LayoutLayer layer("rewards");
    layer.SetSize(kWidth, kHeight);

    const char* const icons[] = { "ICON_XP", "ICON_ZEBCOINS", "ICON_LIFEPOINTS", "ICON_CURRENCY3" };
    std::shared_ptr<GoalRewardWidget> entries[4];
    for (int type = 0; type < 4; ++type) {
        entries[type] = UILayoutFactory::CreateLayoutOfType<GoalRewardWidget>(Symbol("REWARD"),
                                                                              CString("hud_goals_rewards_group"));
        ASSERT_TRUE(entries[type]);
        layer.AddLayoutChild(entries[type]);
        entries[type]->SetBox(8, 8 + 32 * type, 96, 28, true);
        entries[type]->SetReward(type, 1250);
    }
    for (int update = 0; update < 3; ++update)
        layer.OnUpdate(Timestep(50));
    // The fixture has the plain number format only: the experience's amount.
    const auto experience = entries[0]->GetCastNodeNoCreate<scene2d_new::Text>(CString("VALUE"));
    ASSERT_TRUE(experience);
    EXPECT_EQ(experience->GetText(), StringHelper::GetInstance().IntToString(1250, Symbol(STRING_NUMBER_FORMAT)));
    EXPECT_NE(std::wstring(experience->GetText().c_str()).find(L"250"), std::wstring::npos);

    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(layer, pixels));
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        for (int other = 0; other < 4; ++other) {
            const auto icon = entries[type]->GetNode(CString(icons[other]));
            ASSERT_TRUE(icon);
            EXPECT_EQ(icon->GetColor().GetARGB() >> 24, other == type ? 0xFFu : 0u) << icons[other];
        }
        // The icon's middle is drawn, not the plate behind it.
        const auto icon = entries[type]->GetNode(CString(icons[type]));
        const auto bounds = icon->GetBounds();
        const uint32_t middle = pixels.GetPixel(bounds.x + bounds.width / 2, bounds.y + bounds.height / 2);
        const uint32_t plate = pixels.GetPixel(bounds.x + bounds.width + 40, bounds.y + 2);
        EXPECT_NE(middle, plate) << std::hex << middle;
    }
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/ui/registry/testdata/gl-references/RewardEntries.png"));
}

} // namespace
} // namespace qf::app
