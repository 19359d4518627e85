// The tutorial as the player sees it, drawn on Mesa: a step's dialog from the
// published layout with the two-locale fixture's text and fonts, and the
// guide that leads to the HUD's build button, laid around that button as the
// published HUD places it.
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpLayer.h"
#include "notifications/ui/TutorialDialog.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "qf/Timestep.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/TextNode.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "worldview/ui/HUDLayerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qf::app {
namespace {

bool TutorialGold(uint32_t pixel)
{
    return zt::PixelRed(pixel) > 0xE0 && zt::PixelGreen(pixel) > 0xA0 && zt::PixelBlue(pixel) < 0x60;
}

TEST(TutorialOnMesa, AStepsDialogShowsItsTitleTextPointerAndContinueButtonOnItsPanel)
{
    constexpr int kWidth = LayoutFactoryTestApplication::kWidth;
    constexpr int kHeight = LayoutFactoryTestApplication::kHeight;
    zt::LayerMesaFrame frame(kWidth, kHeight);
    ASSERT_TRUE(frame.IsValid());
    LayoutFactoryTestApplication application;
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));

    const auto dialog = UILayoutFactory::CreateLayoutOfType<TutorialDialog>(CString("DialogTutorialGoalReward"));
    ASSERT_TRUE(dialog);
    dialog->Setup(Symbol(TUTE_DIALOG_CUPCAKE), 1000);
    LayoutLayer layer("tutorial");
    layer.SetSize(kWidth, kHeight);
    ASSERT_TRUE(zt::PlayDialogOpening(layer, dialog));
    const auto title = dialog->GetCastNodeNoCreate<scene2d_new::Text>(CString("TITLE"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->GetText(), String(L"A reward for you"));
    const auto button = dialog->GetCastNodeNoCreate<UIButton>(CString("BTN_CONTINUE"));
    ASSERT_TRUE(button);

    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(layer, pixels));
    // The panel's blue beside the text, its golden rim, the golden pointer
    // in its top left corner, the dimmed world outside; the button drawn
    // where it stands.
    const uint32_t panel = pixels.GetPixel(kWidth / 2 - 140, kHeight / 2 + 20);
    EXPECT_GT(zt::PixelBlue(panel), zt::PixelRed(panel) + 40) << std::hex << panel;
    EXPECT_TRUE(TutorialGold(pixels.GetPixel(kWidth / 2 - 150, kHeight / 2))) << std::hex
                                                                              << pixels.GetPixel(kWidth / 2 - 150, kHeight / 2);
    EXPECT_GT(zt::CountFramePixels(pixels, kWidth / 2 - 140, kHeight / 2 - 100, 24, 24, TutorialGold), 20);
    const uint32_t world = pixels.GetPixel(8, 8);
    EXPECT_LT(zt::PixelSum(world), 0x20) << std::hex << world;
    const auto box = button->GetBounds();
    EXPECT_NE(pixels.GetPixel(box.x + 4, box.y + box.height / 2), panel);
    // Text drawn on the title's line: light pixels over the panel.
    const auto line = title->GetBounds();
    EXPECT_GT(zt::CountFramePixels(pixels, line.x, line.y, line.width, line.height,
                                   [](uint32_t pixel) { return zt::PixelSum(pixel) > 600; }),
              20);
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/ui/registry/testdata/gl-references/TutorialDialog.png"));
}

TEST(TutorialOnMesa, TheGuideToBuildModeFramesTheHUDsBuildButton)
{
    constexpr int kWidth = 1024;
    constexpr int kHeight = 768;
    zt::LayerMesaFrame frame(kWidth, kHeight);
    ASSERT_TRUE(frame.IsValid());
    HUDTestWorld world;
    world.Mount(ZT_PUBLISHED_CONTENT_DIR);
    world.MakeReadyHUD(true);
    {
        GameLayer game;
        game.SetHUDLayer(world.m_HUD);
        const std::shared_ptr<HelpLayer> help = GameLayer::GetHelpLayer();
        ASSERT_TRUE(help);
        help->SetSize(kWidth, kHeight);
        HelpGuideWidget* guides = help->GetOrCreateGuideWidget();
        guides->AddGuide(Symbol(GUIDE_HOUSE_TO_BUILDMODE), Symbol());
        help->OnUpdate(Timestep(16));
        const HelpGuideWidget::GuideWidget* guide = guides->GetGuide(Symbol(GUIDE_HOUSE_TO_BUILDMODE));
        ASSERT_TRUE(guide && guide->m_TargetNode && guide->m_Node);
        for (int update = 0; update < 3; ++update)
            help->OnUpdate(Timestep(50));

        // The HUD alone, then the help layer over it as the stack draws it.
        m3g::FramePixels hudPixels;
        ASSERT_TRUE(frame.Draw(*world.m_HUD, hudPixels));
        m3g::FramePixels pixels;
        ASSERT_TRUE(frame.DrawStack({world.m_HUD.get(), help.get()}, pixels));
        EXPECT_TRUE(guide->m_Node->GetVisible());
        // The frame's four bars just outside the button's box (its parent's
        // slide included), and the button itself left as the HUD draws it.
        float dx = 0.0f;
        float dy = 0.0f;
        guide->m_TargetNode->GetParent()->GetTranslation(dx, dy);
        BaseRectangle<int> box = guide->m_BoundsNode->GetBounds();
        box.x += int(dx);
        box.y += int(dy);
        ASSERT_GT(box.width, 8);
        ASSERT_GT(box.height, 8);
        const struct {
            int x;
            int y;
        } bars[] = {{box.x + box.width / 2, box.y - 2},
                    {box.x + box.width / 2, box.y + box.height + 1},
                    {box.x - 2, box.y + box.height / 2},
                    {box.x + box.width + 1, box.y + box.height / 2}};
        for (const auto& bar : bars) {
            EXPECT_TRUE(TutorialGold(pixels.GetPixel(bar.x, bar.y))) << bar.x << "," << bar.y;
            EXPECT_NE(pixels.GetPixel(bar.x, bar.y), hudPixels.GetPixel(bar.x, bar.y)) << bar.x << "," << bar.y;
        }
        const int centreX = box.x + box.width / 2;
        const int centreY = box.y + box.height / 2;
        EXPECT_EQ(pixels.GetPixel(centreX, centreY), hudPixels.GetPixel(centreX, centreY));
        // Away from the button nothing changed.
        EXPECT_EQ(pixels.GetPixel(kWidth / 2, kHeight / 2), hudPixels.GetPixel(kWidth / 2, kHeight / 2));
        EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/ui/registry/testdata/gl-references/TutorialGuideBuild.png"));
    }
    world.Unmount();
}

} // namespace
} // namespace qf::app
