// A price on a list widget: which of the four price nodes show, with which
// number and format, for tokens, free prices, social items and the event.
#include "store/Price.h"

#include "TestStringTable.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/scene2dnew/TextNode.h"
#include "toolkit/LayoutWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qf::app {
namespace {

// Draws prices on a bare widget and compares what its four nodes show, joined into one line of
// text. The fixture replaces the token and event queries with ones that read these two variables,
// so a case sets them before it draws. The queries, the device idiom and the variables outlast a
// single test, so TearDown puts them all back.
int s_PriceDisplayTokens = 0;
bool s_PriceDisplayEvent = false;

// The price nodes' texts, hidden ones as "-", in the order Zebcoins,
// lifestyle points, neighbours, construction coins.
std::string ShownPrice(const Price& price, int tokenCount)
{
    auto widget = std::make_shared<LayoutWidget>(nullptr);
    const char* nodes[] = {"COST_ZEBCOINS", "COST_LIFEPOINTS", "COST_NEIGHBOURS", "COST_CONSTRUCT_COINS"};
    for (const char* name : nodes) {
        auto node = std::make_shared<scene2d_new::Text>(nullptr);
        node->SetIdentifier(qf::Symbol(name));
        widget->AppendChild(node);
    }
    price.DisplayOn(*widget, tokenCount);
    std::string shown;
    for (const char* name : nodes) {
        const auto node = widget->GetCastNodeNoCreate<scene2d_new::Text>(CString(name));
        const String text = node->GetText();
        // Each node adds its text or "-" and then a space, so the expected strings end in a space,
        // as in "120 - - - ".
        shown += node->GetVisible() ? std::string(text.begin(), text.end()) : std::string("-");
        shown += " ";
    }
    return shown;
}

class PriceDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each format has its own ending, so the shown text tells which one was used: 120 Zebcoins
        // read "120Z" on a phone and "120" on a tablet.
        test::LoadTestStringTable({{"STRING_NUMBER_FORMAT", "{0}"},
                                   {"STRING_HUD_ZEBCOINS", "{0}Z"},
                                   {"STRING_HUD_LIFEPOINTS", "{0}LP"},
                                   {"STRING_HUD_FRIENDS", "{0}F"},
                                   {"STRING_HUD_THIRD_CURRENCY", "{0}CC"},
                                   {"STRING_FREE", "free"},
                                   {"STRING_FREE_TOKENS", "{0} free"}},
                                  "price_display_strings.sb");
        // The queries in place are saved before they are replaced, so that TearDown can restore
        // them.
        m_Tokens = Price::GetFreeTokenQuery();
        m_Event = CurrencyValue::GetConstructionCoinsQuery();
        // Only CHAIR holds tokens, the type that the table's cases price.
        Price::SetFreeTokenQuery([](const Symbol& typeId) { return typeId == Symbol("CHAIR") ? s_PriceDisplayTokens : 0; });
        CurrencyValue::SetConstructionCoinsQuery([] { return s_PriceDisplayEvent; });
        m_Idiom = PlatformSettings::Get().m_Idiom;
    }
    void TearDown() override
    {
        Price::SetFreeTokenQuery(m_Tokens);
        CurrencyValue::SetConstructionCoinsQuery(m_Event);
        PlatformSettings::Get().m_Idiom = m_Idiom;
        s_PriceDisplayTokens = 0;
        s_PriceDisplayEvent = false;
    }

    Price::FreeTokenQuery m_Tokens = nullptr;
    CurrencyValue::ConstructionCoinsQuery m_Event = nullptr;
    int32_t m_Idiom = 0;
};

TEST_F(PriceDisplay, ShowsOnlyTheCurrenciesThePriceUses)
{
    struct Case {
        const char* m_Name;
        CurrencyValue m_Cost;
        int m_Friends;
        // m_Held is what the query reports and m_TokenCount is what DisplayOn is given; a count of
        // -1 makes DisplayOn ask the query.
        int m_Held;
        int m_TokenCount;
        bool m_Event;
        bool m_Phone;
        const char* m_Shown;
    };
    // With 2 held and a count of -1, the lookup gives 2 and the node reads "2 free". With 1 held
    // and a count of 0, the label "free" shows instead, visible although its number is 0. In both,
    // the 2 lifestyle points stay hidden. The same 200 Zebcoins and 10 coins show as "10CC" during
    // the event and "200Z" outside it.
    const Case cases[] = {
        {"Zebcoins on a tablet", {120, 0, 0}, 0, 0, 0, false, false, "120 - - - "},
        {"Zebcoins on a phone", {120, 0, 0}, 0, 0, 0, false, true, "120Z - - - "},
        {"points on a phone", {0, 4, 0}, 0, 0, 0, false, true, "- 4LP - - "},
        {"held tokens looked up", {50, 2, 0}, 0, 2, -1, false, false, "2 free - - - "},
        {"tokens given", {50, 2, 0}, 0, 0, 3, false, false, "3 free - - - "},
        {"a held token without a count given", {50, 2, 0}, 0, 1, 0, false, false, "free - - - "},
        {"all zeros is free", {0, 0, 0}, 0, 0, 0, false, false, "free - - - "},
        {"a social item shows its friends", {50, 0, 0}, 3, 0, 0, false, true, "- - 3F - "},
        {"the event's coins on a phone", {200, 0, 10}, 0, 0, 0, true, true, "- - - 10CC "},
        {"outside the event no coins", {200, 0, 10}, 0, 0, 0, false, true, "200Z - - - "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        s_PriceDisplayTokens = c.m_Held;
        s_PriceDisplayEvent = c.m_Event;
        // The simulator's device follows the interface idiom: 0 is a phone.
        PlatformSettings::Get().m_Idiom = c.m_Phone ? 0 : m_Idiom;
        // Tablet cases reuse the idiom saved in SetUp, so this also checks that the saved one
        // really is a tablet's.
        ASSERT_EQ(Platform::GetPlatform()->IsTargetDeviceiPad(), !c.m_Phone);
        EXPECT_EQ(ShownPrice(Price(c.m_Cost, Symbol("CHAIR"), c.m_Friends), c.m_TokenCount), c.m_Shown);
    }
}

TEST_F(PriceDisplay, HidePriceHidesTheFourNodesAndAMissingNodeIsSkipped)
{
    auto widget = std::make_shared<LayoutWidget>(nullptr);
    auto zebcoins = std::make_shared<scene2d_new::Text>(nullptr);
    zebcoins->SetIdentifier(qf::Symbol("COST_ZEBCOINS"));
    // Only one of the four price nodes is attached, so DisplayOn and HidePrice must both get past
    // the three that are absent.
    widget->AppendChild(zebcoins);
    Price(CurrencyValue{5, 0, 0}, Symbol(), 0).DisplayOn(*widget, 0);
    EXPECT_TRUE(zebcoins->GetVisible());
    Price::HidePrice(*widget);
    EXPECT_FALSE(zebcoins->GetVisible());
    // The number is above 0, so a node would be shown if there were one; the lookup must not
    // create it.
    UpdateNodeNumber(*widget, Symbol("COST_NOWHERE"), 5, Symbol("STRING_NUMBER_FORMAT"));
    EXPECT_EQ(widget->GetNodeFromSymbol(Symbol("COST_NOWHERE")), nullptr) << "nothing made";
}

} // namespace
} // namespace qf::app
