// The currency store screen over a catalogue the test hands it: tabs by
// device, the starter kit, the catalogue at hand, tab telemetry, and the
// purchase: the grant, its order of telemetry and the save, -4444, free packs;
// its ways out, which the back key takes too.
#include "store/ui/MenuMTXCurrencyWidget.h"

#include "MTXStoreTestSupport.h"
#include "savegame/SaveGamePurchases.h"
#include "qf/Event.h"
#include "qf/Platform.h"
#include "qf/Timestep.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/HUDTutorial.h"
#include "toolkit/UIButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using test::MakeStoreItem;
using test::MTXItemRow;

// Plays the currency store screen against a catalogue placed in m_Application and reads the
// results back from recorded boxes, telemetry events and the save. The catalogue goes in before
// Setup, because the checks look up tabs and packs straight after it. Purchases enter at one of
// three points: TryBuyPack for the question before a free pack, DoBuy for a purchase left pending,
// or OnPurchaseItem with a future the test has already finished or failed. The hooks for guides
// and purchase starts are plain function pointers, so they share file-level variables with the
// tests, which uninstall them at the end.
bool IsTablet()
{
    const Platform* platform = Platform::GetPlatform();
    // Without a platform object the tests expect the phone's tabs.
    return platform != nullptr && platform->IsTargetDeviceiPad();
}

Symbol ZebcoinTab()
{
    // The tab the screen opens on when no other is asked for; going through this helper keeps one
    // set of expectations valid on both kinds of device.
    return Symbol(IsTablet() ? MTX_CATEGORY_ZEBCOIN_LP : MTX_CATEGORY_ZEBCOIN);
}

class MenuMTXCurrencyWidgetTest : public test::MTXStoreTest {
protected:
    // Later tests depend on these ids and amounts: sell id 1 is worth 500 Zebcoins in the
    // late-grant test, and sell id 4 carries the unlock the special pack test looks for.
    std::vector<zorb::StoreItem> Catalogue() const
    {
        return {MakeStoreItem(1, MTXItemRow{.m_Type = "Zebcoins", .m_Zebcoins = 500}),
                MakeStoreItem(2, MTXItemRow{.m_Type = "LifestylePoints", .m_LifestylePoints = 20}),
                MakeStoreItem(3, MTXItemRow{.m_Type = "Special", .m_Zebcoins = 10, .m_Unlock = "INVENTORY_PACK_1"}),
                MakeStoreItem(4, MTXItemRow{.m_Type = "Special", .m_Unlock = "UNLOCK_SCREEN_TEST"}),
                MakeStoreItem(5, MTXItemRow{.m_Type = "Category", .m_Category = "MTX_CATEGORY_NOPACKS"})};
    }
    std::vector<Symbol> Tabs(const MenuMTXCurrencyWidget& screen) const
    {
        std::vector<Symbol> tabs;
        for (const auto& [category, packs] : screen.GetCategoryPacks())
            tabs.push_back(category);
        // The packs sit in an unordered map, whose iteration order is unspecified, so the tabs are
        // sorted by their text. Expected lists must be written in that same order.
        std::sort(tabs.begin(), tabs.end(), [](const Symbol& a, const Symbol& b) {
            return std::string(a.c_str()) < std::string(b.c_str());
        });
        return tabs;
    }
    std::vector<int> TelemetryIds() const
    {
        // Keeps the order in which the events were recorded, so a comparison checks the sequence
        // as well as the ids.
        std::vector<int> ids;
        for (const zorb::TelemetryEvent& event : m_Telemetry.Events())
            ids.push_back(event.m_EventType);
        return ids;
    }
};

TEST_F(MenuMTXCurrencyWidgetTest, ACatalogueAtHandFillsThePhonesTabsWithoutALoadingBox)
{
    m_Application.m_Catalogue = test::MakeCatalogue(Catalogue());
    MenuMTXCurrencyWidget screen(nullptr);
    screen.Setup(CString("Test"), [] {}, Symbol());
    // The list has one entry for a loading box shown, telling whether it can be cancelled; empty
    // means no box came up.
    EXPECT_TRUE(m_Boxes.m_LoadingCancels.empty());
    EXPECT_EQ(screen.GetState(), 2);
    EXPECT_FALSE(screen.IsWaiting());
    // No starter kit without its goal; the Category item without packs makes
    // no tab.
    // A phone has a tab for each currency, a tablet one for both.
    const std::vector<Symbol> tabs =
        IsTablet() ? std::vector<Symbol>{Symbol(MTX_CATEGORY_SPECIALS), Symbol(MTX_CATEGORY_ZEBCOIN_LP)}
                   : std::vector<Symbol>{Symbol(MTX_CATEGORY_LP), Symbol(MTX_CATEGORY_SPECIALS),
                                         Symbol(MTX_CATEGORY_ZEBCOIN)};
    EXPECT_EQ(Tabs(screen), tabs);
    // Of the two Special items just one is listed, the one with the UNLOCK_SCREEN_TEST unlock.
    EXPECT_EQ(screen.GetCategoryPacks().at(Symbol(MTX_CATEGORY_SPECIALS)).size(), 1u);
    EXPECT_EQ(screen.GetCurrentTab(), ZebcoinTab());
    // Opening logs once; the first tab shown logs nothing, the same tab
    // again nothing, a real change once.
    EXPECT_EQ(TelemetryIds(), (std::vector<int>{40017}));
    screen.OnSelectTab(ZebcoinTab());
    screen.OnSelectTab(Symbol(MTX_CATEGORY_SPECIALS));
    EXPECT_EQ(TelemetryIds(), (std::vector<int>{40017, 40017}));
}

// Either of the screen's ways out is its back, which the back key presses:
// both run the exit handler.
TEST_F(MenuMTXCurrencyWidgetTest, BothWaysOutAreBackButtonsThatRunTheExitHandler)
{
    m_Application.m_Catalogue = test::MakeCatalogue(Catalogue());
    MenuMTXCurrencyWidget screen(nullptr);
    for (const char* name : {"RETURN", "BTN_BACK"}) {
        // The buttons are in the screen's tree before Setup runs, and the null layout entity
        // leaves it to the test to supply them.
        const auto button = std::make_shared<UIButton>(nullptr);
        button->SetIdentifier(qf::Symbol(name));
        screen.AppendChild(button);
    }
    int exits = 0;
    screen.Setup(CString("Test"), [&exits] { ++exits; }, Symbol());
    for (const char* name : {"RETURN", "BTN_BACK"}) {
        SCOPED_TRACE(name);
        const auto button = screen.GetCastNodeNoCreate<UIButton>(CString(name));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsBackButton());
        // Both buttons run the same handler, so the check is on the increase: RETURN takes the
        // count from 0 to 1, BTN_BACK from 1 to 2.
        const int before = exits;
        button->OnClick();
        EXPECT_EQ(exits, before + 1);
    }
}

// The guides the help layer shows in the store's guide test: id and target.
std::vector<std::pair<Symbol, Symbol>> s_ShownGuides;

// Leaves target untouched when no guide matches. The loop runs on after a match, so with two
// entries for the same guide the later target is returned; the last row of the table below rests
// on that.
bool ShownGuideTarget(const Symbol& guide, Symbol& target)
{
    bool found = false;
    for (const auto& [id, pointedAt] : s_ShownGuides)
        if (id == guide) {
            target = pointedAt;
            found = true;
        }
    return found;
}

TEST_F(MenuMTXCurrencyWidgetTest, AShownStoreGuideChoosesTheTabTheStoreOpensOn)
{
    struct Case {
        const char* m_Name;
        std::vector<std::pair<Symbol, Symbol>> m_Guides;
        Symbol m_Asked;
        Symbol m_Shown;
    };
    const Symbol specials(MTX_CATEGORY_SPECIALS);
    const Symbol guide(GUIDE_MTX_TAB);
    const Case cases[] = {
        {"no guide: the default tab", {}, Symbol(), ZebcoinTab()},
        {"no guide: the asked tab", {}, specials, specials},
        {"a store guide over the default", {{guide, specials}}, Symbol(), specials},
        {"another guide leaves the tab", {{Symbol(GUIDE_CLICKHOUSE), specials}}, Symbol(), ZebcoinTab()},
        {"the last store guide wins", {{guide, ZebcoinTab()}, {guide, specials}}, Symbol(), specials},
    };
    HUDTutorial::InstallHelpGuideTarget(&ShownGuideTarget);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.m_Name);
        // The guides must be in place before Setup, since the tab is checked directly after it
        // with no update in between.
        s_ShownGuides = row.m_Guides;
        m_Application.m_Catalogue = test::MakeCatalogue(Catalogue());
        MenuMTXCurrencyWidget screen(nullptr);
        screen.Setup(CString("Test"), [] {}, row.m_Asked);
        EXPECT_EQ(screen.GetCurrentTab(), row.m_Shown);
    }
    // The hook outlives this test, so it is removed and its list emptied before other tests open a
    // store.
    HUDTutorial::InstallHelpGuideTarget(nullptr);
    s_ShownGuides.clear();
}

TEST_F(MenuMTXCurrencyWidgetTest, WithoutACatalogueTheLoadingBoxHasACancelAndClosingDropsTheCatalogue)
{
    {
        // The inner block destroys the screen, so the checks after it see what closing did.
        MenuMTXCurrencyWidget screen(nullptr);
        screen.Setup(CString("Test"), [] {}, Symbol());
        EXPECT_EQ(m_Boxes.m_LoadingCancels, (std::vector<bool>{true}));
        EXPECT_TRUE(screen.IsWaiting());
        EXPECT_EQ(screen.GetState(), 1);
    }
    EXPECT_EQ(m_Application.m_Clears, 1);
    // An empty callback means a catalogue that arrives later has no destroyed screen to call.
    EXPECT_FALSE(m_Application.m_ItemsCallback);
}

TEST_F(MenuMTXCurrencyWidgetTest, AGrantedSpecialPackGrantsRecordsSavesAndLogsInOrder)
{
    m_Application.m_Catalogue = test::MakeCatalogue(Catalogue());
    MenuMTXCurrencyWidget screen(nullptr);
    screen.Setup(CString("Test"), [] {}, Symbol(MTX_CATEGORY_SPECIALS));
    // A copy, not a reference: the purchase removes this pack's whole tab from the map, which
    // would leave a reference dangling.
    const MTXPacks::ItemPack pack = screen.GetCategoryPacks().at(Symbol(MTX_CATEGORY_SPECIALS)).front();
    Ref<zorb::PurchaseStoreItemFuture> future(new zorb::PurchaseStoreItemFuture);
    future->m_SellId = 4;
    // The future is marked granted and then finished by hand, so OnPurchaseItem sees a complete
    // answer without DoBuy having run.
    future->m_Granted = true;
    future->SetFutureFinished(nullptr);
    // Opening the store has already logged events; their number is noted so that they can be cut
    // off below.
    const size_t before = m_Telemetry.Events().size();
    screen.OnPurchaseItem(future.get(), pack);

    EXPECT_TRUE(Triggers::Get().IsActive(Symbol("UNLOCK_SCREEN_TEST"), Triggers::s_empty));
    // The expected false shows that the purchase had already marked sell id 4.
    EXPECT_FALSE(m_Save->GetPurchases().MarkMTXPackRestored(4));
    std::vector<int> ids = TelemetryIds();
    ids.erase(ids.begin(), ids.begin() + long(before));
    // The bought pack's tab had only it: it goes and the default tab shows
    // (a real tab change, logged), before the purchase's own events.
    EXPECT_EQ(ids, (std::vector<int>{40017, 40006, 40030, 40008}));
    EXPECT_EQ(screen.GetCategoryPacks().count(Symbol(MTX_CATEGORY_SPECIALS)), 0u);
    EXPECT_EQ(screen.GetCurrentTab(), ZebcoinTab());
}

TEST_F(MenuMTXCurrencyWidgetTest, FailedPurchasesShowTheirErrorExceptProductNotFound)
{
    // m_Box says whether an error box is expected for the code.
    struct Case {
        int m_Code;
        bool m_Box;
    };
    for (const Case& c : {Case{-5, true}, Case{-4444, false}}) {
        // The recorded boxes are shared by both passes, so the box from -5 must go before -4444 is
        // checked for none.
        m_Boxes.m_Boxes.clear();
        m_Application.m_Catalogue = test::MakeCatalogue(Catalogue());
        MenuMTXCurrencyWidget screen(nullptr);
        screen.Setup(CString("Test"), [] {}, Symbol());
        const MTXPacks::ItemPack pack = screen.GetCategoryPacks().at(ZebcoinTab()).front();
        Ref<zorb::PurchaseStoreItemFuture> future(new zorb::PurchaseStoreItemFuture);
        future->m_ErrorCode = c.m_Code;
        future->SetFutureFailed(nullptr);
        screen.OnPurchaseItem(future.get(), pack);
        EXPECT_EQ(m_Boxes.m_Boxes.size(), c.m_Box ? 1u : 0u) << c.m_Code;
        // The code is logged in both cases, so -4444 is silent for the player but not in
        // telemetry.
        EXPECT_EQ(m_Telemetry.Events().back().m_Value1, L"MTX Error: " + std::to_wstring(c.m_Code));
        EXPECT_EQ(m_Save->GetMoney(), 0);
        EXPECT_FALSE(screen.HasPurchase());
    }
}

TEST_F(MenuMTXCurrencyWidgetTest, AFreePackAsksAndYesGrantsWithoutTheStore)
{
    MTXItemRow row{.m_Type = "Zebcoins", .m_Zebcoins = 200};
    // A free item here has both a price of 0 and the free flag set by hand.
    zorb::StoreItem item = MakeStoreItem(7, row, 0);
    item.m_Free = true;
    m_Application.m_Catalogue = test::MakeCatalogue({item});
    MenuMTXCurrencyWidget screen(nullptr);
    screen.Setup(CString("Test"), [] {}, Symbol());
    const MTXPacks::ItemPack pack = screen.GetCategoryPacks().at(ZebcoinTab()).front();
    screen.TryBuyPack(pack);
    ASSERT_EQ(m_Boxes.m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes.m_Boxes[0].m_Kind, "yesno");
    // Answers the question with button 0, which is yes; the grant happens inside this call, so the
    // money can be checked at once.
    m_Boxes.m_Boxes[0].m_Dismiss(nullptr, 0);
    EXPECT_EQ(m_Save->GetMoney(), 200);
    // No loading box came up, so the pack did not go through the platform store's purchase.
    EXPECT_TRUE(m_Boxes.m_LoadingCancels.empty());
}

// A paid purchase that the store never answers (no bridge here) ends with
// error 1111 fifteen seconds of short frames after the application resumed;
// long frames do not count and nothing runs before the resume.
TEST_F(MenuMTXCurrencyWidgetTest, APurchaseHeldAfterTheResumeTimesOutWith1111)
{
    m_Application.m_Catalogue = test::MakeCatalogue(Catalogue());
    MenuMTXCurrencyWidget screen(nullptr);
    screen.Setup(CString("Test"), [] {}, Symbol());
    screen.DoBuy(screen.GetCategoryPacks().at(ZebcoinTab()).front());
    ASSERT_TRUE(screen.HasPurchase());
    // The catalogue was at hand, so the single box is the purchase's, and it offers no cancel.
    EXPECT_EQ(m_Boxes.m_LoadingCancels, (std::vector<bool>{false}));
    m_Director.m_LoadingShown = true;
    // 200 frames of 100 ms make 20,000 ms, more than the 15,000 ms period, yet the purchase stays
    // because the time-out is not armed.
    for (int frame = 0; frame < 200; ++frame)
        screen.OnUpdate(Timestep(100));
    EXPECT_TRUE(screen.HasPurchase());
    EXPECT_FALSE(screen.IsTimeoutArmed());

    screen.OnEvent(Event(EventAppResume));
    ASSERT_TRUE(screen.IsTimeoutArmed());
    // Were this long frame counted, 5,000 + 14,900 ms would pass the period and the purchase would
    // be gone at the next check.
    screen.OnUpdate(Timestep(5000));
    // 149 frames of 100 ms add up to 14,900 ms, one short frame before the end; the next one
    // reaches 15,000.
    for (int frame = 0; frame < 149; ++frame)
        screen.OnUpdate(Timestep(100));
    EXPECT_TRUE(screen.HasPurchase());
    EXPECT_TRUE(m_Boxes.m_Boxes.empty());
    screen.OnUpdate(Timestep(100));
    EXPECT_FALSE(screen.HasPurchase());
    EXPECT_FALSE(screen.IsTimeoutArmed());
    EXPECT_FALSE(screen.IsWaiting());
    ASSERT_EQ(m_Boxes.m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes.m_Boxes[0].m_Kind, "error");
    EXPECT_EQ(m_Telemetry.Events().back().m_Value1, L"MTX Error: 1111");
}

// The purchases the store holds for the late-grant tests.
Ref<zorb::PurchaseStoreItemFuture> s_HeldPurchase;

// Stands in for the store: it returns an unanswered future and keeps a second reference, so the
// test can answer it after the screen has let go.
Ref<zorb::PurchaseStoreItemFuture> HoldPurchase(int sellId)
{
    s_HeldPurchase = Ref<zorb::PurchaseStoreItemFuture>(new zorb::PurchaseStoreItemFuture);
    s_HeldPurchase->m_SellId = sellId;
    return s_HeldPurchase;
}

// A grant that arrives after the screen let go of its purchase (its
// time-out, or the screen closed) is still applied, once, and saved.
TEST_F(MenuMTXCurrencyWidgetTest, AGrantArrivingAfterTheScreenLetGoIsStillApplied)
{
    MenuMTXCurrencyWidget::InstallPurchaseStart(&HoldPurchase);
    for (const bool closeScreen : {false, true}) {
        SCOPED_TRACE(closeScreen ? "screen closed" : "timed out");
        // The save is shared by both passes, so the money starts from 0 again for the check on 500
        // to hold in each.
        m_Save->GetProgress().SetMoney(0);
        m_Boxes.m_Boxes.clear();
        m_Application.m_Catalogue = test::MakeCatalogue(Catalogue());
        // Held by pointer so that the second pass can destroy the screen while the purchase is
        // still unanswered.
        auto screen = std::make_unique<MenuMTXCurrencyWidget>(nullptr);
        screen->Setup(CString("Test"), [] {}, Symbol());
        // The count is static and may include purchases other tests left unanswered, so the checks
        // compare against this starting value.
        const size_t kept = MenuMTXCurrencyWidget::GetStartedPurchaseCount();
        screen->DoBuy(screen->GetCategoryPacks().at(ZebcoinTab()).front());
        ASSERT_TRUE(s_HeldPurchase);
        EXPECT_EQ(MenuMTXCurrencyWidget::GetStartedPurchaseCount(), kept + 1);
        if (closeScreen) {
            screen.reset();
        } else {
            m_Director.m_LoadingShown = true;
            screen->OnEvent(Event(EventAppResume));
            // At most 150 frames of 100 ms, the full 15,000 ms, stopping early once the screen
            // drops the purchase.
            for (int frame = 0; frame < 150 && screen->HasPurchase(); ++frame)
                screen->OnUpdate(Timestep(100));
            ASSERT_FALSE(screen->HasPurchase());
        }
        // Removes the time-out's error box, so the one box expected below is the one for the late
        // grant.
        m_Boxes.m_Boxes.clear();
        // The grant must be set before the callback is invoked, because the callback reads the
        // answer.
        s_HeldPurchase->m_Granted = true;
        s_HeldPurchase->SetFutureFinished(nullptr);
        s_HeldPurchase->InvokeCallback();
        s_HeldPurchase = nullptr;

        EXPECT_EQ(m_Save->GetMoney(), 500);
        EXPECT_FALSE(m_Save->GetPurchases().MarkMTXPackRestored(1));
        ASSERT_EQ(m_Boxes.m_Boxes.size(), 1u);
        EXPECT_EQ(m_Boxes.m_Boxes[0].m_Body, Symbol("STRING_MTX_PURCHASE_ARRIVED"));
        EXPECT_EQ(m_Telemetry.Events().back().m_EventType, 40008);
        EXPECT_EQ(MenuMTXCurrencyWidget::GetStartedPurchaseCount(), kept);
    }
    MenuMTXCurrencyWidget::InstallPurchaseStart(nullptr);
}

} // namespace
} // namespace qf::app
