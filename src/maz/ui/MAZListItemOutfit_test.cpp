// The outfit item on the open character-creation screen: its top's prices
// or the free tokens held for that top, its picture dropped when its list
// disposes it, and events the list item already handled reported unhandled.
#include "maz/ui/MAZListItemOutfit.h"
#include "maz/ui/MAZLayerTestSupport.h"

#include "maz/MAZModelFactory.h"
#include "maz/ui/MAZLayer.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/NodeEvent.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"
#include "qf/scene2dnew/TextureImage.h"
#include "savegame/SaveGame.h"
#include "store/CurrencyValue.h"
#include "symbols/SymbolConstants.h"
#include "TestStringTable.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIList.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

using MAZListItemOutfitScreen = test::MAZLayerScreenFixture;

// An outfit item with its layout's nodes made in code.
std::shared_ptr<MAZListItemOutfit> MakeOutfitItem(const char* id)
{
    auto item = std::make_shared<MAZListItemOutfit>(Symbol(id), nullptr);
    auto frame = std::make_shared<scene2d_new::Group>();
    frame->SetIdentifier(qf::Symbol("ICON"));
    frame->SetBox(0.0f, 0.0f, 40.0f, 40.0f, false);
    item->AppendChild(frame);
    for (const char* tag : { "COST_ZEBCOINS", "COST_LIFEPOINTS" }) {
        auto box = std::make_shared<TextBox>(nullptr);
        box->SetIdentifier(qf::Symbol(tag));
        box->AppendChild(std::make_shared<scene2d_new::Text>(nullptr));
        item->AppendChild(box);
    }
    item->Init();
    return item;
}

bool TagShown(MAZListItemOutfit& item, const char* tag)
{
    return item.GetNode(CString(tag))->GetVisible();
}

String TagText(MAZListItemOutfit& item, const char* tag)
{
    auto box = item.GetCastNodeNoCreate<TextBox>(CString(tag));
    return box && box->GetTextNode() ? box->GetTextNode()->GetText() : String();
}

TEST_F(MAZListItemOutfitScreen, AnOutfitHidesZeroPricesAndCountsTheFreeTokensHeldForItsTopOnTheZebcoinTag)
{
    test::LoadTestStringTable({ { "STRING_NUMBER_FORMAT", "{0}" },
                                { "STRING_HUD_ZEBCOINS", "{0} Z" },
                                { "STRING_HUD_LIFEPOINTS", "{0} LP" },
                                { "STRING_FREE_TOKENS", "{0} free" } },
                              "maz-outfit-item-strings.sb");
    const std::shared_ptr<MAZLayer> screen = Open(MAZLayer::kModeFromGame);
    ASSERT_EQ(MAZLayer::s_Singeton, screen.get());

    // A top of the published grown-up women's parts (none is priced yet:
    // its prices are the factory's, both 0, and each 0 hides its tag).
    const Symbol baseModel = MAZDescription::GetBaseModel(MAZDescription::AgeAdult, MAZDescription::SexFemale);
    const vnstl::vector<MAZItem>* tops = m_Application.m_Factory.GetItems(baseModel, MAZDescription::TorsoType);
    ASSERT_TRUE(tops != nullptr && !tops->empty());
    const MAZItem* top = &tops->front();
    const CurrencyValue price = m_Application.m_Factory.GetPartBuyCost(baseModel, MAZDescription::TorsoType,
                                                                       top->m_Name, top->m_Color);
    MAZDescription outfit;
    outfit.m_Age = MAZDescription::AgeAdult;
    outfit.m_Sex = MAZDescription::SexFemale;
    outfit.m_Torso = top->m_Name;
    outfit.m_TorsoColor = top->m_Color;

    const std::shared_ptr<MAZListItemOutfit> item = MakeOutfitItem("maz_female_outfits_1");
    item->SetDescription(outfit, CString("no_such_picture.tif"));
    EXPECT_TRUE(item->GetDescription().m_Torso == top->m_Name);
    EXPECT_EQ(TagShown(*item, "COST_ZEBCOINS"), price.m_Zebcoins > 0);
    EXPECT_EQ(TagShown(*item, "COST_LIFEPOINTS"), price.m_LifestylePoints > 0);

    // Two free tokens for that top: the Zebcoin tag counts them, the other
    // tag hides.
    m_Save->RegisterToken(top->m_Name, 0, Symbol(TOKEN_CONTEXT_FREE));
    ASSERT_TRUE(m_Save->AdjustTokenCount(top->m_Name, 2));
    const std::shared_ptr<MAZListItemOutfit> withTokens = MakeOutfitItem("maz_female_outfits_1");
    withTokens->SetDescription(outfit, CString());
    EXPECT_TRUE(TagShown(*withTokens, "COST_ZEBCOINS"));
    EXPECT_TRUE(TagText(*withTokens, "COST_ZEBCOINS") == String(L"2 free"));
    EXPECT_FALSE(TagShown(*withTokens, "COST_LIFEPOINTS"));
}

TEST(MAZListItemOutfit, DisposingTheListDropsEveryPictureAndHandledEventsReportUnhandled)
{
    const auto picture = std::make_shared<TextureImage>(nullptr, 20, 20, BaseRectangle<int> { 0, 0, 20, 20 },
                                                        BaseRectangle<int> { 0, 0, 20, 20 }, true, 1);
    auto list = std::make_shared<UIList>(Symbol("LIST_OUTFIT"));
    std::vector<std::shared_ptr<MAZListItemOutfit>> items;
    for (const char* id : { "maz_female_outfits_1", "maz_female_outfits_2" }) {
        std::shared_ptr<MAZListItemOutfit> item = MakeOutfitItem(id);
        // A picture as a loaded pack would give it.
        const_cast<ListItemThumbnail&>(item->GetThumbnail()).SetIcon(item.get(), picture, nullptr);
        ASSERT_TRUE(item->GetThumbnail().GetIcon()->GetVisible());
        list->AddListItem(item);
        items.push_back(item);
    }
    list->DisposeChildren();
    for (const auto& item : items) {
        ASSERT_TRUE(item->GetThumbnail().GetIcon());
        EXPECT_EQ(item->GetThumbnail().GetIcon()->GetImage(), nullptr);
        EXPECT_FALSE(item->GetThumbnail().GetIcon()->GetVisible());
    }

    // A node-added notice of a BOUNDING_RECT is the list item's, and is
    // still reported unhandled; so is a dispose notice.
    const std::shared_ptr<MAZListItemOutfit> item = MakeOutfitItem("maz_female_outfits_3");
    auto bounds = std::make_shared<scene2d_new::Group>();
    bounds->SetIdentifier(qf::Symbol("BOUNDING_RECT"));
    EXPECT_FALSE(item->OnEvent(scene2d_new::NodeAddEvent(bounds)));
    EXPECT_FALSE(item->OnEvent(scene2d_new::NodeDisposeEvent(item)));
}

} // namespace
} // namespace qf::app
