// The salon as the player sees it on Mesa: the selection with the Zeb at
// the preview spot to the left of the room's middle, then, after the Zeb is
// accepted and the camera has flown to the shop, the Zeb in the middle of
// the room with the shop's menu over the stage; and the selection's frame
// with the household listed, kept as a reference picture.
#include "maz/ui/EditZebStageTestSupport.h"

#include "LayerMesaFrame.h"
#include "ReferenceImage.h"
#include "qf/renderer/FramePixels.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// The frame, and with it the GL context, comes before the shop's application
// and goes after it, so that the scenes' buffers are let go with a context.
struct SalonMesaFrameFirst {
    zt::LayerMesaFrame m_Frame { 480, 320 };
};
class MAZSalonLayerOnMesa : public SalonMesaFrameFirst, public EditZebShopFixture {
protected:
    // The middle of the pixels the Zeb adds to the frame, as a share of its
    // width; below 0 when it adds none.
    float ZebMiddle(const MAZSalonLayer& salon)
    {
        m3g::FramePixels with;
        m3g::FramePixels without;
        ::m3g::Node* root = salon.GetZebModel()->GetNode();
        if (!m_Frame.DrawStack(m_Stack, with))
            return -1.0f;
        root->SetRenderingEnable(false);
        const bool drawn = m_Frame.DrawStack(m_Stack, without);
        root->SetRenderingEnable(true);
        if (!drawn)
            return -1.0f;
        int64_t sum = 0;
        int64_t count = 0;
        for (int y = 0; y < with.m_Height; ++y) {
            for (int x = 0; x < with.m_Width; ++x) {
                if (with.GetPixel(x, y) != without.GetPixel(x, y)) {
                    sum += x;
                    ++count;
                }
            }
        }
        return count > 50 ? float(sum) / float(count) / float(with.m_Width) : -1.0f;
    }

    // The salon over the save template's couple, once its selection stands;
    // null when it never does.
    std::shared_ptr<MAZSalonLayer> OpenOverTheCouple()
    {
        if (!m_Frame.IsValid())
            return nullptr;
        Zeb("ZEB_PLAYER_CREATED", MAZDescription::AgeAdult);
        Zeb("ZEB_PLAYER_PARTNER", MAZDescription::AgeAdult, MAZDescription::SexMale);
        const std::shared_ptr<MAZSalonLayer> salon = Open("SHOP_SALON");
        if (!salon->GetShopWidget() || !salon->GetSelectWidget())
            return nullptr;
        const bool standing = UpdateUntil([&] {
            return salon->GetTopWidget() == salon->GetSelectWidget() && salon->GetTopWidget() == salon->GetPreviousWidget();
        });
        return standing ? salon : nullptr;
    }
};

TEST_F(MAZSalonLayerOnMesa, TheZebStandsAsideForTheSelectionAndInTheMiddleForTheShop)
{
    const std::shared_ptr<MAZSalonLayer> salon = OpenOverTheCouple();
    ASSERT_TRUE(salon);
    const float selecting = ZebMiddle(*salon);
    EXPECT_GT(selecting, 0.2f);
    EXPECT_LT(selecting, 0.45f) << "the Zeb stands left of the middle while the selection shows";

    salon->GetSelectWidget()->OnMenuResult(MAZSalonLayer::kResultAccepted);
    salon->GetShopWidget()->GetPanelShownCallback()(Symbol(CATEGORY_OUTFIT));
    ASSERT_TRUE(UpdateUntil([&] {
        return salon->GetTopWidget() == salon->GetShopWidget() && salon->GetTopWidget() == salon->GetPreviousWidget() &&
               !salon->GetCamera()->IsTransitioning();
    }));
    const float shopping = ZebMiddle(*salon);
    EXPECT_GT(shopping, 0.42f);
    EXPECT_LT(shopping, 0.58f) << "the Zeb stands in the middle in the shop";
}

TEST_F(MAZSalonLayerOnMesa, TheSelectionListsTheHouseholdBesideTheZebOnTheStage)
{
    const std::shared_ptr<MAZSalonLayer> salon = OpenOverTheCouple();
    ASSERT_TRUE(salon);
    const std::shared_ptr<ZebSelectList>& list = salon->GetSelectWidget()->GetList();
    ASSERT_NE(list, nullptr);
    std::vector<std::string> listed;
    for (int i = 0; i < list->GetItemCount(); ++i)
        listed.emplace_back(list->GetItem(i)->GetZebID().c_str());
    EXPECT_EQ(listed, (std::vector<std::string>{"ZEB_PLAYER_CREATED", "ZEB_PLAYER_PARTNER"}));

    m3g::FramePixels pixels;
    ASSERT_TRUE(m_Frame.DrawStack(m_Stack, pixels));
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/maz/ui/testdata/gl-references/SalonSelection.png"));
}

} // namespace
} // namespace qf::app::test
