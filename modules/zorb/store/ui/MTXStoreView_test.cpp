// The store screen: which row opens when a list arrives, the rows of My
// Stuff with its banner and its empty state, opening and closing rows, the
// open row's button alternation, and the help page's links.
#include "zorb/store/ui/MTXStoreViewController.h"

#include "zorb/core/CoreUserInfo.h"
#include "zorb/store/ui/MTXStoreTestSupport.h"

#include "viewkit/Button.h"
#include "viewkit/TableView.h"


#include <gtest/gtest.h>

namespace {

using zorb::test::Product;
using zorb::test::Items;
using zorb::test::ScreenOfSize;
using zorb::test::StoreScreens;

// The selection is optional, so -1 stands for no open row and stays distinct from an open row 0.
int OpenRow(const zorb::MTXStoreViewController& screen)
{
    return screen.selection() ? screen.selection()->row : -1;
}

TEST(MTXStoreView, AListOpensTheRowTheOpenerAskedFor)
{
    // The opener counts rows from 1 and the table from 0: 5 of 5 opens row 4, and 1 of 1 opens row
    // 0. A wish of 3 in a list of two falls outside the list, so the last row, 1, opens instead. A
    // 6 is past the highest wish even with eight items, and gives row 2 just as 0 does with six.
    const struct {
        int initialRow;
        int items;
        int open;
    } rows[] = {
        {0, 3, 2}, {0, 2, 1}, {5, 5, 4}, {-1, 5, -1}, {0, 6, 2}, {3, 2, 1}, {6, 8, 2}, {1, 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.initialRow << " of " << row.items);
        // The rule is checked by itself first and then through a whole screen, so a failure shows
        // whether the rule or its use by the screen broke.
        EXPECT_EQ(zorb::HighlightRowFor(row.initialRow, row.items), row.open);
        StoreScreens s;
        zorb::MTXStoreController& store = s.OpenListed(Items(row.items), row.initialRow);
        EXPECT_EQ(OpenRow(*store.storeView()), row.open);
        EXPECT_EQ(store.storeView()->itemsView()->numberOfRowsInSection(0), row.items);
    }
}

TEST(MTXStoreView, TheOpenRowIsScrolledIntoView)
{
    // Rows that end past the table's view.
    const struct {
        int width, height;
        // `initialRow` counts from 1 with 0 for no wish, while `tapped` is a table row counted
        // from 0 with -1 for no tap. So initialRow 5 means row 4, but tapped 10 means row 10.
        int items, initialRow, tapped;
    } cases[] = {
        {256, 192, 6, 0, -1},  // New's row 2 on a narrow screen
        {480, 320, 8, 5, -1},  // the fifth row
        {480, 320, 12, 0, 10}, // a tapped row past the view
        {480, 320, 12, 0, 4},  // one half in view
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " row " << c.initialRow << " tap " << c.tapped);
        ScreenOfSize screenSize(c.width, c.height);
        StoreScreens s;
        zorb::MTXStoreController& store = s.OpenListed(Items(c.items), c.initialRow);
        zorb::MTXStoreViewController& screen = *store.storeView();
        // In the tapped cases row 2 is already open from the list's arrival. The tap moves the
        // single selection, so the old row shrinks while the new one grows, and the scroll
        // position has to fit the heights after both changes.
        if (c.tapped >= 0)
            screen.didSelectRowAtIndexPath(*screen.itemsView(), qf::ui::IndexPath{0, c.tapped});
        ASSERT_TRUE(screen.selection());
        const qf::ui::TableView& table = *screen.itemsView();
        // The row's rectangle and the content offset are both in the table's content coordinates,
        // so they compare directly. The row must lie wholly between the offset and the offset plus
        // the view's height, which can hold only while an open row is no taller than the table.
        const qf::ui::Rect row = table.rectForRowAtIndexPath(*screen.selection());
        const float top = table.contentOffset().y;
        EXPECT_GE(row.minY(), top);
        EXPECT_LE(row.maxY(), top + table.bounds().size.height);
    }
}

TEST(MTXStoreView, TappingTheOpenRowClosesItAndAnotherOpensIt)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed(Items(4));
    zorb::MTXStoreViewController& screen = *store.storeView();
    // Takes whatever opening the list recorded, so that the comparison at the end sees the taps
    // alone.
    zorb::test::TakeStoreTelemetry();
    ASSERT_EQ(OpenRow(screen), 2);
    screen.didSelectRowAtIndexPath(*screen.itemsView(), qf::ui::IndexPath{0, 2});
    EXPECT_EQ(OpenRow(screen), -1);
    screen.didSelectRowAtIndexPath(*screen.itemsView(), qf::ui::IndexPath{0, 0});
    EXPECT_EQ(OpenRow(screen), 0);
    // The open row is wider than the closed ones.
    EXPECT_GT(screen.heightForRowAtIndexPath(*screen.itemsView(), {0, 0}),
              screen.heightForRowAtIndexPath(*screen.itemsView(), {0, 1}));
    // Two taps leave one entry: closing row 2 records nothing, and opening row 0 records the
    // item's sell id, 100, with the category on show.
    EXPECT_EQ(zorb::test::TakeStoreTelemetry(), (std::vector<std::string>{"40002 100 New"}));
}

TEST(MTXStoreView, MyStuffWithoutItemsShowsOneRowThatDoesNothing)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed(Items(3));
    zorb::MTXStoreViewController& screen = *store.storeView();
    // The category and the list are put straight into the shared store info, which the screen
    // reads when it loads. Both have to be set before loadMtxProductsList, or the rows would still
    // be those of the earlier category.
    zorb::mtxStoreInfo()->m_CurrCat = "MyStuff";
    zorb::mtxStoreInfo()->mtxItemsList = std::vector<zorb::MTXProduct>{};
    screen.loadMtxProductsList();
    // With zero items the table still reports one row, the no-items row. It stands for no item, so
    // the tap below must leave the selection empty.
    EXPECT_EQ(screen.itemsView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(OpenRow(screen), -1);
    screen.didSelectRowAtIndexPath(*screen.itemsView(), qf::ui::IndexPath{0, 0});
    EXPECT_EQ(OpenRow(screen), -1);
}

TEST(MTXStoreView, MyStuffShowsTheBannerFirstAndItsTapIsCounted)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed(Items(2));
    zorb::MTXStoreViewController& screen = *store.storeView();
    zorb::MTXStoreInfo& info = *zorb::mtxStoreInfo();
    info.m_CurrCat = "MyStuff";
    zorb::Banner banner;
    banner.m_iBannerId = 31;
    banner.m_URL = "http://banner.example.test/sale";
    banner.m_ImgData = zorb::test::TinyPng();
    // The banner has to be in the store info before the list loads, since the row count checked
    // below is two items plus the banner's row.
    info.mtxBanner = banner;
    screen.loadMtxProductsList();
    zorb::test::TakeStoreTelemetry();
    // No row opens in My Stuff; the banner is row 0, item k row k + 1.
    EXPECT_EQ(OpenRow(screen), -1);
    EXPECT_EQ(screen.itemsView()->numberOfRowsInSection(0), 3);
    screen.didSelectRowAtIndexPath(*screen.itemsView(), qf::ui::IndexPath{0, 0});
    EXPECT_EQ(OpenRow(screen), -1);
    // Row 2 is item 1 here because the banner takes row 0. That is why the entry below carries
    // sell id 101; without the shift the row would lie past the two items.
    screen.didSelectRowAtIndexPath(*screen.itemsView(), qf::ui::IndexPath{0, 2});
    EXPECT_EQ(OpenRow(screen), 2);
    // The banner's tap is recorded with the banner's own id, 31, although it opens no row. The
    // item's tap adds its sell id and the category.
    EXPECT_EQ(zorb::test::TakeStoreTelemetry(), (std::vector<std::string>{"30013 31", "40002 101 MyStuff"}));
}

TEST(MTXStoreView, TheOpenRowShowsItsPriceForOneStepAndItsPictureForTwo)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed(Items(3));
    zorb::MTXStoreViewController& screen = *store.storeView();
    // The screen holds this button only weakly. The shared pointer here keeps the same button
    // alive for all the steps, so the titles read below come from one object.
    std::shared_ptr<qf::ui::Button> button = screen.openRowButton();
    ASSERT_NE(button, nullptr);
    std::vector<std::string> titles;
    for (int step = 0; step < 6; ++step) {
        // The clock moves one 1.5 s step before the queue is pumped, because a timer fires only
        // once it is due. An empty title is the picture's turn. The cycle is three steps long:
        // picture, price, picture, then picture, price, picture again, so the price comes up at
        // the second and fifth steps.
        s.core.now += 1.5;
        qf::MainThreadQueue::Get().Pump();
        titles.push_back(qf::StringToCString(button->titleForState(qf::ui::ControlState::Normal)).c_str());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"", "$0.99", "", "", "$0.99", ""}));
}

// The first button in a row's cell.
const qf::ui::Button* RowButton(const qf::ui::View& view)
{
    // The search is depth first and tests the view itself before its children. The result is null
    // when there is no button, and it is a plain pointer that lasts only as long as the cell
    // owning it.
    if (const auto* button = dynamic_cast<const qf::ui::Button*>(&view))
        return button;
    for (const auto& child : view.subviews())
        if (const qf::ui::Button* button = RowButton(*child))
            return button;
    return nullptr;
}

TEST(MTXStoreView, AReloadShowsUnchangedClosedRowsAgainAndRebuildsAChangedOne)
{
    StoreScreens s;
    // StoreImage gives null for a picture found nowhere, and two nulls would compare equal further
    // down. Writing both files before the list opens makes sure that real pictures are compared.
    for (const char* picture : {"install.png", "installed.png"}) {
        const zorb::Value::Bytes png = zorb::test::TinyPng();
        zorb::test::WriteText(s.bundle + "/" + picture, std::string(png.begin(), png.end()));
    }
    zorb::MTXStoreController& store = s.OpenListed(Items(3));
    qf::ui::TableView& table = *store.storeView()->itemsView();
    ASSERT_EQ(OpenRow(*store.storeView()), 2);
    // Cells are compared by identity. Holding these shared pointers keeps the old cells alive, so
    // a newly made cell can't land at the address of an old one and pass for it.
    const std::shared_ptr<qf::ui::TableViewCell> first = table.cellForRowAtIndexPath({0, 0});
    const std::shared_ptr<qf::ui::TableViewCell> second = table.cellForRowAtIndexPath({0, 1});
    const std::shared_ptr<qf::ui::TableViewCell> open = table.cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(first && second && open);
    ASSERT_NE(RowButton(*first), nullptr);
    EXPECT_EQ(qf::StringToCString(RowButton(*first)->titleForState(qf::ui::ControlState::Normal)), "$0.99");

    // Nothing changed since the cells were made, so the closed rows' keys are the same and the
    // table hands back the very same cells.
    table.reloadData();
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0}), first);
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 1}), second);
    // The open row is made afresh: its button's alternation starts again.
    EXPECT_NE(table.cellForRowAtIndexPath({0, 2}), open);

    // Each change of the first item's state shows in its row.
    const struct {
        int state;
        const char* picture;
    } changes[] = {{zorb::kItemStateOwned, "install.png"}, {zorb::kItemStateInstalled, "installed.png"}};
    std::shared_ptr<qf::ui::TableViewCell> before = first;
    for (const auto& change : changes) {
        SCOPED_TRACE(change.picture);
        // Sell id 100 is the first item. Its state is part of the closed row's key, so the new
        // state gives a new key and a new cell, while row 1 keeps its key and its cell.
        zorb::mtxStoreInfo()->updateItemStatus(100, change.state);
        table.reloadData();
        const std::shared_ptr<qf::ui::TableViewCell> changed = table.cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(changed && RowButton(*changed));
        EXPECT_NE(changed, before);
        EXPECT_EQ(RowButton(*changed)->imageForState(qf::ui::ControlState::Normal), zorb::StoreImage(change.picture));
        EXPECT_EQ(table.cellForRowAtIndexPath({0, 1}), second);
        // The second change is measured against the cell of the first, so going from owned to
        // installed must rebuild the row once more.
        before = changed;
    }
}

TEST(MTXStoreView, AReloadRebuildsARowWhoseItemChangedInAnyShownPart)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed(Items(3));
    qf::ui::TableView& table = *store.storeView()->itemsView();
    const std::shared_ptr<qf::ui::TableViewCell> second = table.cellForRowAtIndexPath({0, 1});
    const struct {
        const char* part;
        // Lambdas that capture nothing convert to plain function pointers, which lets the table
        // hold the edits as data. The edits add up on one item, so each is compared with the state
        // the previous one left, not with the item as it began.
        void (*change)(zorb::MTXProduct&);
    } changes[] = {
        {"title", [](zorb::MTXProduct& item) { item.m_Title += " again"; }},
        {"price", [](zorb::MTXProduct& item) { item.m_dItemPrice += 1.0; }},
        {"currency", [](zorb::MTXProduct& item) { item.m_CurrencySymbol = "EUR"; }},
        {"new mark", [](zorb::MTXProduct& item) { item.m_bItemNew = !item.m_bItemNew; }},
        {"free", [](zorb::MTXProduct& item) { item.m_bFreeItem = !item.m_bFreeItem; }},
    };
    std::shared_ptr<qf::ui::TableViewCell> before = table.cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(before && second);
    for (const auto& change : changes) {
        SCOPED_TRACE(change.part);
        // The edit goes straight into the list the screen draws from, with no notice to the
        // screen. Only the reload makes it compare the row's inputs again and find the difference.
        change.change(zorb::mtxStoreInfo()->mtxItemsList->front());
        table.reloadData();
        const std::shared_ptr<qf::ui::TableViewCell> changed = table.cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(changed);
        EXPECT_NE(changed, before);
        EXPECT_EQ(table.cellForRowAtIndexPath({0, 1}), second);
        // Unchanged since, it is shown again.
        table.reloadData();
        EXPECT_EQ(table.cellForRowAtIndexPath({0, 0}), changed);
        before = changed;
    }
}

TEST(MTXStoreView, AThreeLetterCurrencyGetsTheSmallerPriceFont)
{
    const struct {
        const char* symbol;
        float size;
    } rows[] = {{"CHF", 10.0f}, {"$", 12.0f}, {"kr", 12.0f}, {"", 12.0f}};
    // The limit lies between two and three characters: "kr" keeps 12 and "CHF" drops to 10. An
    // empty symbol counts as short. Both sizes are exact as floats, so plain equality holds.
    for (const auto& row : rows) {
        zorb::MTXProduct item = Product(1, "Rug");
        item.m_CurrencySymbol = row.symbol;
        EXPECT_EQ(zorb::PriceFontSize(item), row.size) << row.symbol;
    }
}

TEST(MTXStoreView, TheHelpPageOpensOnlyTheStoresOwnHostOutside)
{
    StoreScreens s;
    // The host is process-wide configuration, so it is set before the help page opens and its
    // links are checked against it.
    zorb::SetStoreWebHost("apps.example.test");
    zorb::MTXStoreController& store = s.OpenListed(Items(1));
    zorb::MTXStoreViewController& screen = *store.storeView();
    screen.displayWebViewFromData(store.getHelpText());
    ASSERT_NE(screen.webView(), nullptr);
    using Nav = qf::ui::WebViewNavigationType;
    // `loads` is false when the page must not follow the link itself. The host is compared as a
    // whole and without regard to case: the store's name inside a query, or as the front part of a
    // longer host, is no match, and those addresses load in the page as about:blank does.
    const struct {
        const char* address;
        Nav type;
        bool loads;
    } rows[] = {
        {"http://apps.example.test/app/1", Nav::Other, false},
        {"https://APPS.example.test", Nav::Other, false},
        {"http://evil.test/?apps.example.test", Nav::Other, true},
        {"http://apps.example.test.evil.test/", Nav::Other, true},
        {"about:blank", Nav::Other, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(screen.webViewShouldStartLoadWithRequest(*screen.webView(), row.address, row.type), row.loads);
    }
    screen.hideWebView();
    EXPECT_EQ(screen.webView(), nullptr);
    // The product page is no page at all.
    screen.displayProductPage("1");
    EXPECT_EQ(screen.webView(), nullptr);
}

TEST(MTXStoreView, ServerLinksLeaveOnlyForTheWebAndTheGamesStorePages)
{
    StoreScreens s;
    // The game's own link scheme is built from this id, so with 12 the vn12 links can pass and
    // vn13 is refused.
    zorb::mtxUserInfo().m_iAppSellId = 12;
    const struct {
        const char* url;
        bool allowed;
    } rows[] = {
        {"http://example.test/a", true},     {"HTTPS://example.test", true},    {"vn12://store/specials", true},
        {"vn12://store/zebcoins", true},     {"vn12://store/lifepoints", true}, {"vn12://store/other", false},
        {"vn13://store/specials", false},    {"javascript://alert(1)", false},  {"file:///etc/passwd", false},
        {"store/specials", false},           {"http://", false},                {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(zorb::IsStoreLinkAllowed(row.url), row.allowed);
    }
}

TEST(MTXStoreView, AnItemWithoutAPictureStillGetsItsRow)
{
    StoreScreens s;
    std::vector<zorb::MTXProduct> items = Items(2);
    // These bytes yield no picture for the first item. The row count must still be two and row 0
    // must still get a cell, so a missing picture may neither drop the item nor shift the rows
    // after it.
    items[0].m_BinPack = {'P', 'K', 3, 4, 0, 0};
    zorb::MTXStoreController& store = s.OpenListed(items);
    EXPECT_EQ(store.storeView()->itemsView()->numberOfRowsInSection(0), 2);
    EXPECT_NE(store.storeView()->itemsView()->cellForRowAtIndexPath(qf::ui::IndexPath{0, 0}), nullptr);
}

} // namespace
