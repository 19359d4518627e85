// The store's bars: the category bar's pages, thumbnails and badges and
// what a tap on each slot does, and the navigation bar's ticker and the
// restore button by category.
#include "zorb/store/ui/MTXStoreBars.h"

#include "zorb/core/CoreController.h"

#include "zorb/store/ui/MTXStoreTestSupport.h"
#include "zorb/store/ui/MTXStoreViewController.h"

#include <gtest/gtest.h>

namespace {

using zorb::test::Items;
using zorb::test::StoreScreens;

// Ids run from 11 upwards, so Categories(3) gives slots keyed "11", "12" and "13" with titles "Cat
// 0" to "Cat 2". Each category gets the same badge count.
std::vector<zorb::MTXCategory> Categories(int count, int badges = 0)
{
    std::vector<zorb::MTXCategory> categories;
    for (int i = 0; i < count; ++i) {
        zorb::MTXCategory category;
        category.m_iCategoryId = 11 + i;
        category.m_Title = "Cat " + std::to_string(i);
        category.m_BadgesCount = badges;
        categories.push_back(category);
    }
    return categories;
}

// The keys come in drawing order, left to right, so one comparison covers both which slots the bar
// drew and where they stand.
std::vector<std::string> Keys(const zorb::MTXStoreCatBar& bar)
{
    std::vector<std::string> keys;
    for (const auto& slot : bar.drawnSlots())
        keys.push_back(slot.key);
    return keys;
}

// The point is the middle of slot k, counted from 0 at MyStuff: Slot(5) lies at 5.5 button widths,
// inside the sixth slot.
qf::ui::Point Slot(int k)
{
    return qf::ui::Point{(k + 0.5f) * zorb::BUTTON_WIDTH, 20};
}

// The categories go straight into the shared store info after the store has opened, so the screen
// has to load its list again before the bar is read. Three items are listed, a number the badge
// test relies on.
zorb::MTXStoreController& OpenWith(StoreScreens& s, std::vector<zorb::MTXCategory> categories)
{
    zorb::MTXStoreController& store = s.OpenListed(Items(3));
    zorb::mtxStoreInfo()->mtxCatsList = std::move(categories);
    store.storeView()->loadMtxProductsList();
    return store;
}

TEST(StoreBars, CategoriesPageBehindMoreAndWrapAround)
{
    StoreScreens s;
    zorb::MTXStoreController& store = OpenWith(s, Categories(6));
    zorb::MTXStoreCatBar& bar = *store.storeView()->catBar();
    // The pages below are written out for four category slots. Six categories do not fit, so More
    // takes the fourth slot and three categories are left to a page: 11 to 13, then 14 to 16. The
    // third row is the wrap back to the first page.
    ASSERT_EQ(zorb::NAV_CATS_SLOTS, 4);
    const std::vector<std::vector<std::string>> pages = {
        {"MyStuff", "New", "11", "12", "13", "More"},
        {"MyStuff", "New", "14", "15", "16", "More"},
        {"MyStuff", "New", "11", "12", "13", "More"},
    };
    for (size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(Keys(bar), pages[page]);
        // The tap follows the comparison, so the first row checks the bar as it opened and each
        // later row the result of one tap on More.
        bar.receiveTouchPoint(Slot(5));
    }
    // No category change: still New, no thumbnails for six categories.
    EXPECT_EQ(zorb::mtxStoreInfo()->m_CurrCat, "New");
    EXPECT_EQ(bar.thumbsCount(), 0);
}

TEST(StoreBars, FreeSlotsShowThumbnailsAndTheLastOpensTheFirst)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed(Items(2));
    zorb::MTXStoreInfo& info = *zorb::mtxStoreInfo();
    // Two categories leave two of the four slots free, and the two banners fill them. The slot
    // keys count from 1, whatever the banner ids are.
    info.mtxCatsList = Categories(2);
    for (int i = 0; i < 2; ++i) {
        zorb::Banner thumb;
        thumb.m_iBannerId = 70 + i;
        thumb.m_URL = "http://thumb" + std::to_string(i) + ".example.test/";
        info.mtxThumbsList.push_back(thumb);
    }
    store.storeView()->loadMtxProductsList();
    zorb::MTXStoreCatBar& bar = *store.storeView()->catBar();
    EXPECT_EQ(bar.thumbsCount(), 2);
    EXPECT_EQ(Keys(bar), (std::vector<std::string>{"MyStuff", "New", "11", "12", "Thumb1", "Thumb2"}));
    // A category that loads gets a new request id, so an unchanged id after the tap shows that no
    // list was asked for.
    const int request = store.m_currRequestId;
    bar.receiveTouchPoint(Slot(5));
    // The thumbnail is a link, not a category.
    EXPECT_EQ(info.m_CurrCat, "New");
    EXPECT_EQ(store.m_currRequestId, request);
    // One thumbnail only with one banner.
    info.mtxThumbsList.pop_back();
    bar.updateCategoriesList();
    EXPECT_EQ(bar.thumbsCount(), 1);
}

TEST(StoreBars, BadgesAreCappedAtTenAndNewCountsItsItemsInsideNew)
{
    // Outside New its badge is the number of new ids capped at ten, so 14 shows as 10. Inside New
    // it is the number of items listed: OpenWith lists three, so the last row shows 3 although 14
    // ids are new. The first row's 3 fits both ways of counting; the last row tells them apart.
    const struct {
        const char* category;
        int newBadges;
        int categoryBadges;
        int newShown;
        int categoryShown;
    } rows[] = {
        {"New", 3, 25, 3, 10},
        {"11", 14, 4, 10, 4},
        {"New", 14, 0, 3, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.category << " " << row.newBadges);
        StoreScreens s;
        zorb::MTXStoreController& store = OpenWith(s, Categories(2, row.categoryBadges));
        for (int i = 0; i < row.newBadges; ++i)
            zorb::mtxCatalogue().m_BadgesDict["new"].push_back(std::to_string(500 + i));
        // Setting the category directly leaves the three listed items as they are. A tap on it
        // would start loading another list.
        zorb::mtxStoreInfo()->m_CurrCat = row.category;
        zorb::MTXStoreCatBar& bar = *store.storeView()->catBar();
        bar.updateCategoriesList();
        const auto& drawn = bar.drawnSlots();
        // Slot 0 is MyStuff, so index 1 is New and index 2 is the first category, "11". The size
        // is asserted because both are indexed below.
        ASSERT_GE(drawn.size(), 3u);
        EXPECT_EQ(drawn[1].badge, row.newShown);
        EXPECT_EQ(drawn[2].badge, row.categoryShown);
        EXPECT_EQ(drawn[2].pressed, std::string(row.category) == "11");
    }
}

TEST(StoreBars, ATapOnAnotherCategoryLoadsItAndOnTheCurrentOneOnlyRedraws)
{
    StoreScreens s;
    zorb::MTXStoreController& store = OpenWith(s, Categories(2));
    zorb::MTXStoreCatBar& bar = *store.storeView()->catBar();
    // This empties the telemetry gathered while opening, so that the check at the end sees the
    // taps alone.
    zorb::test::TakeStoreTelemetry();
    const int request = store.m_currRequestId;
    // Slot 1 is New, the category the store opened in, so the request id has to stay the same.
    bar.receiveTouchPoint(Slot(1));
    EXPECT_EQ(store.m_currRequestId, request);
    // Slots 0 and 1 are MyStuff and New, so slot 3 is the second category, 12.
    bar.receiveTouchPoint(Slot(3));
    EXPECT_EQ(zorb::mtxStoreInfo()->m_CurrCat, "12");
    EXPECT_NE(store.m_currRequestId, request);
    EXPECT_EQ(store.loadingState, zorb::kStoreLoadingItems);
    // The category that was left is the one recorded as visited, not the one just entered.
    EXPECT_EQ(zorb::mtxStoreInfo()->m_VisitedCats, (std::vector<std::string>{"New"}));
    // A slot past the categories is no category.
    const int loading = store.m_currRequestId;
    bar.receiveTouchPoint(Slot(4));
    // Dividing -3 by the slot width and cutting to a whole number would give slot 0, MyStuff, so a
    // point left of the bar needs a case of its own.
    bar.receiveTouchPoint(qf::ui::Point{-3, 10});
    EXPECT_EQ(store.m_currRequestId, loading);
    // One entry for four taps: neither the redraw of New nor the two misses may log anything.
    EXPECT_EQ(zorb::test::TakeStoreTelemetry(), (std::vector<std::string>{"40001 12"}));
}

TEST(StoreBars, TheBarTakesTheCategoriesAskedForOnceTheFirstListFilledTheCatalogue)
{
    StoreScreens s;
    std::vector<zorb::MTXProduct> items = Items(3);
    items[0].m_Category = "11";
    // One product may name several categories, separated by commas. Category 12 is named only
    // here, in second place, so it stays in the answer only if the whole list is read.
    items[1].m_Category = "13,12";
    items[2].m_Category = "11";
    zorb::MTXStoreController& store = s.OpenListed(items);
    zorb::MTXStoreCatBar& bar = *store.storeView()->catBar();
    // The list came from the product service, which dropped the categories.
    EXPECT_EQ(Keys(bar), (std::vector<std::string>{"MyStuff", "New"}));
    int asked = -1;
    int queued = 0;
    for (const zorb::QueuedRequest& request : zorb::CoreController::Get().requestsQ)
        if (request.State() == zorb::MTX_STATE_GETCATS) {
            asked = request.RequestId();
            ++queued;
        }
    // Exactly one categories request may be queued. Its id is needed below, both to answer it and
    // to recognise the event.
    ASSERT_EQ(queued, 1);

    // The service's answer as the SDK filters it: 14 has no product.
    zorb::Value answer = zorb::Value::MakeDictionary();
    zorb::Value list = zorb::Value::MakeArray();
    for (const auto& [id, title] : std::vector<std::pair<int, std::string>>{{11, "Chairs"}, {12, "Lamps"}, {14, "Rugs"}}) {
        zorb::Value entry = zorb::Value::MakeDictionary();
        entry.SetNumber("categoryId", id);
        entry.SetText("title", title);
        list.Append(std::move(entry));
    }
    answer.Set("gameCategoryData", std::move(list));
    // Events from opening the store are dropped, so the search below can find only what the answer
    // causes.
    s.core.sink.events.clear();
    zorb::MTXStore::Get().FilterAndSendCategories(answer, asked);
    // The answer arrives on a later turn of the main thread.
    const zorb::Value* sent = nullptr;
    // The wait ends after at most 20 turns of 0.2 seconds. The pointer found refers into the
    // sink's own events, so the clock must not advance once it is set, as a further event could
    // move them.
    for (int turn = 0; turn < 20 && !sent; ++turn) {
        for (const auto& event : s.core.sink.events)
            if (event.event == zorb::Event_GetCategoriesDone && event.requestId == asked)
                sent = &event.data;
        if (!sent)
            s.core.Advance(0.2);
    }
    ASSERT_NE(sent, nullptr);
    // The sink only collects the event, so the test passes it on to the store by hand.
    zorb::MTXStore_HandleEvent(zorb::Event_GetCategoriesDone, asked, *sent);

    const std::vector<std::string> keys = Keys(bar);
    // The size has to hold before the range of four is taken. Slots after the fourth are left out
    // of the comparison.
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4),
              (std::vector<std::string>{"MyStuff", "New", "11", "12"}));
    ASSERT_EQ(zorb::mtxStoreInfo()->mtxCatsList.size(), 2u);
    EXPECT_EQ(zorb::mtxStoreInfo()->mtxCatsList[1].m_Title, "Lamps");
    EXPECT_EQ(store.m_CatsRequestId, -1);
}

// The label of the bar showing `text`, or null.
std::shared_ptr<qf::ui::View> LabelShowing(const zorb::MTXStoreCatBar& bar, const std::string& text)
{
    // Only direct children of the bar are searched, and the first label with exactly this text is
    // returned.
    for (const auto& child : bar.subviews())
        if (const auto* label = dynamic_cast<const qf::ui::Label*>(child.get());
            label && qf::StringToCString(label->text()) == text.c_str())
            return child;
    return nullptr;
}

TEST(StoreBars, ARebuiltBarKeepsUnchangedCategorySlotsAndRemakesChangedOnes)
{
    StoreScreens s;
    zorb::MTXStoreController& store = OpenWith(s, Categories(2));
    zorb::MTXStoreCatBar& bar = *store.storeView()->catBar();
    // Holding the shared pointers keeps the old labels alive, so a remade label cannot get the
    // same address and pass for the old one.
    const std::shared_ptr<qf::ui::View> first = LabelShowing(bar, "Cat 0");
    const std::shared_ptr<qf::ui::View> second = LabelShowing(bar, "Cat 1");
    ASSERT_TRUE(first && second);
    bar.updateCategoriesList();
    EXPECT_EQ(LabelShowing(bar, "Cat 0"), first);
    EXPECT_EQ(LabelShowing(bar, "Cat 1"), second);

    // A changed title, picture or badge shows on the next rebuild.
    zorb::MTXCategory& changed = zorb::mtxStoreInfo()->mtxCatsList[0];
    changed.m_Title = "Chairs";
    changed.m_BadgesCount = 3;
    // The second category changes its picture only. Its title still finds the label, so the
    // comparison of pointers is what tells a remade slot from a kept one.
    zorb::mtxStoreInfo()->mtxCatsList[1].m_RegImgData = zorb::test::TinyPng();
    bar.updateCategoriesList();
    EXPECT_EQ(LabelShowing(bar, "Cat 0"), nullptr);
    EXPECT_NE(LabelShowing(bar, "Chairs"), nullptr);
    EXPECT_NE(LabelShowing(bar, "Cat 1"), second);
    EXPECT_EQ(bar.drawnSlots()[2].badge, 3);
}

TEST(StoreBars, TheRestoreButtonShowsInMyStuffWhereTheTickerHides)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed(Items(2));
    zorb::MTXStoreInfo& info = *zorb::mtxStoreInfo();
    zorb::Ticker ticker;
    ticker.m_iTickerId = 9;
    ticker.m_Message = "Sale today";
    ticker.m_URL = "http://news.example.test/";
    info.mtxTickerList = {ticker};
    zorb::MTXStoreViewController& screen = *store.storeView();
    screen.loadMtxProductsList();
    zorb::MTXStoreNavBar& nav = *screen.navBar();
    EXPECT_FALSE(nav.ticker()->isHidden());
    // The restore button is taken out of the bar when it is not wanted, while the ticker is only
    // hidden. That is why one is checked by its superview and the other by isHidden.
    EXPECT_EQ(nav.restoreButton()->superview(), nullptr);
    info.m_CurrCat = "MyStuff";
    screen.loadMtxProductsList();
    EXPECT_TRUE(nav.ticker()->isHidden());
    EXPECT_EQ(nav.restoreButton()->superview(), &nav);
}

TEST(StoreBars, TheTickerMovesLeftAndOnlyItsOwnAreaAnswersTaps)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed(Items(2));
    zorb::MTXStoreInfo& info = *zorb::mtxStoreInfo();
    zorb::Ticker ticker;
    ticker.m_iTickerId = 9;
    ticker.m_Message = "Sale";
    ticker.m_URL = "http://news.example.test/";
    info.mtxTickerList = {ticker, ticker};
    // The two tickers differ only in their id, so the id in the telemetry tells which message was
    // tapped.
    info.mtxTickerList[1].m_iTickerId = 10;
    zorb::MTXStoreViewController& screen = *store.storeView();
    screen.loadMtxProductsList();
    zorb::MTXStoreNavBar& nav = *screen.navBar();
    const float start = nav.ticker()->frame().minX();
    // The message starts with its left edge at the right edge of the screen, and each update moves
    // it one point to the left.
    EXPECT_EQ(start, static_cast<float>(zorb::MAIN_SCREEN_WIDTH));
    nav.update();
    EXPECT_EQ(nav.ticker()->frame().minX(), start - 1);
    zorb::test::TakeStoreTelemetry();
    auto tap = [&](float x) {
        qf::ui::Touch touch;
        // A touch carries its place in the window, so the point is converted from the bar's own
        // coordinates first.
        touch.windowLocation = nav.convertPointToView(qf::ui::Point{x, 20}, nullptr);
        nav.touchesEnded(touch);
    };
    tap(10);                                 // under the exit button
    tap(zorb::MAIN_SCREEN_WIDTH - 20.0f);    // under the help button
    // The text has moved only one point and is still near the right edge, so it is the ticker's
    // area that answers here, not the place of the text.
    tap(zorb::MAIN_SCREEN_WIDTH / 2.0f);     // the ticker
    EXPECT_EQ(zorb::test::TakeStoreTelemetry(), (std::vector<std::string>{"30014 9"}));
    // Past its own width the next message enters from the right.
    for (int step = 0; step < 3000 && zorb::MTXStoreNavBar::currentTickerIndex() == 0; ++step)
        nav.update();
    EXPECT_EQ(zorb::MTXStoreNavBar::currentTickerIndex(), 1);
}

TEST(StoreBars, HelpShowsOnlyTheBackButtonAndBackRestoresTheBar)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed(Items(1));
    zorb::MTXStoreViewController& screen = *store.storeView();
    zorb::MTXStoreNavBar& nav = *screen.navBar();
    nav.helpAction();
    EXPECT_TRUE(nav.showingBrowser);
    EXPECT_NE(screen.webView(), nullptr);
    // The buttons are swapped by taking one out of the bar and putting the other in, so a null
    // superview means that the button is not shown.
    EXPECT_EQ(nav.exitButton()->superview(), nullptr);
    EXPECT_EQ(nav.backButton()->superview(), &nav);
    nav.backAction();
    EXPECT_FALSE(nav.showingBrowser);
    EXPECT_EQ(screen.webView(), nullptr);
    EXPECT_EQ(nav.exitButton()->superview(), &nav);
    EXPECT_EQ(nav.backButton()->superview(), nullptr);
}

TEST(StoreBars, TheExitButtonClosesTheStore)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed(Items(1));
    // This closes the store, so the reference to its controller is not used again below.
    store.storeView()->navBar()->exitAction();
    EXPECT_EQ(zorb::OpenStoreController(), nullptr);
    EXPECT_EQ(s.GameEvents(), (std::vector<int>{zorb::Event_StoreExit}));
}

} // namespace
