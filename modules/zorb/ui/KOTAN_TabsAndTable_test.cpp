// The tabbed table screens' base: pull to refresh and its thresholds, the
// load-more test after scrolling stays still, the refresh header's texts,
// the right tab's counter and the edit/back button, and the base cell's
// highlighting and making from layouts.
#include "zorb/ui/KOTAN_CounterView.h"
#include "zorb/ui/KOTAN_LoadMoreView.h"
#include "zorb/ui/KOTAN_TabsAndTableViewController.h"
#include "zorb/ui/KOTAN_TableViewCell.h"
#include "zorb/ui/KOTAN_TestStrings.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_UITestSupport.h"
#include "zorb/ui/KOTAN_UpdateTableHeaderView.h"

#include "qf/MainThreadQueue.h"
#include "qf/scene2dnew/TextTestSupport.h"
#include "viewkit/Button.h"
#include "viewkit/Indicators.h"
#include "viewkit/Label.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qf::ui::MakeRect;
using zorb::KOTAN_TabsAndTableViewController;
using zorb::KOTAN_TableViewCell;
using zorb::KOTAN_UpdateTableHeaderView;
using zorb::KOTAN_Utf8;

// Records the highlight calls in order instead of changing its look, so a test can check both
// their number and their sequence.
class CountingRow : public KOTAN_TableViewCell {
public:
    // The identifier must equal the one the screen dequeues with, or rows would not be reused. The
    // height equals kLoadMoreRowHeight.
    CountingRow() : KOTAN_TableViewCell("row", MakeRect(0, 0, 320, 66)) {}
    void highlightCell(bool on) override { m_Lit.push_back(on); }
    std::vector<bool> m_Lit;
};

// A screen of `m_Rows` rows that counts its refreshes and load-mores.
class TwoTabScreen : public KOTAN_TabsAndTableViewController, public zorb::KOTAN_LoadMoreSource {
public:
    int tableViewNumberOfRowsInSection(qf::ui::TableView&, int) override { return m_Rows; }
    std::shared_ptr<qf::ui::TableViewCell> tableViewCellForRowAtIndexPath(qf::ui::TableView& table,
                                                                          qf::ui::IndexPath) override
    {
        // Takes a used row when the table has one and otherwise makes and initialises a new one.
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            auto row = std::make_shared<CountingRow>();
            row->initialize();
            cell = row;
        }
        return cell;
    }
    // Counts the request without reporting it finished, so the screen stays in its reloading state
    // until a test ends it.
    void reloadTableViewDataSource(bool) override { ++m_Refreshes; }
    int getFeedsCount() override { return m_Rows; }
    std::string getRightTabName() override { return m_RightName; }
    bool mustShowLoadMore() override { return m_ShowLoadMore; }
    void loadMore() override { ++m_LoadMores; }

    int m_Rows = 0;
    int m_Refreshes = 0;
    int m_LoadMores = 0;
    bool m_ShowLoadMore = true;
    std::string m_RightName = "Requests";
};

// Runs a TwoTabScreen on clocks the tests control: m_Now drives the delayed load-more test, and a
// fixed time feeds the refresh header's date.
class TabsAndTable : public testing::Test {
public:
    void SetUp() override
    {
        qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
        queue.SetMainThread();
        // The clock reads m_Now through this, so TearDown has to take it out of the shared queue
        // before the fixture is destroyed.
        queue.SetClock([this] { return m_Now; });
        KOTAN_UpdateTableHeaderView::setClock([] { return std::time_t(1'800'000'000); });
        m_Screen = std::make_shared<TwoTabScreen>();
        // Asking for the view makes the controller build it, so the table, the buttons and the
        // header exist when a test starts.
        m_Screen->view();
    }
    void TearDown() override
    {
        m_Screen.reset();
        KOTAN_UpdateTableHeaderView::setClock({});
        qf::MainThreadQueue::Get().SetClock({});
    }
    // Moves the queue's clock on and fires what is due.
    void wait(double seconds)
    {
        // No real time passes: a delayed call fires in Pump once m_Now has reached its due time.
        m_Now += seconds;
        qf::MainThreadQueue::Get().Pump();
    }
    // A finger on the table that moves by `dy` and lifts.
    void drag(float dy)
    {
        auto& table = *m_Screen->mMainTableView();
        table.touchesBegan(qf::ui::Touch{qf::ui::Point{100, 100}});
        // The finger travels in two steps, so the table sees a half-way position before the final
        // one.
        table.touchesMoved(qf::ui::Touch{qf::ui::Point{100, 100 + dy / 2}});
        table.touchesMoved(qf::ui::Touch{qf::ui::Point{100, 100 + dy}});
        table.touchesEnded(qf::ui::Touch{qf::ui::Point{100, 100 + dy}});
    }
    // The pull the table's events report: a drag that stops at `y`.
    void pullTo(float y)
    {
        auto& table = *m_Screen->mMainTableView();
        // Calls the begin and end handlers directly, which puts the release at exactly `y`. The
        // offset has to be set between them, since the end handler reads it to decide on a
        // refresh.
        m_Screen->scrollViewWillBeginDragging(table);
        table.setPulledOffset(y);
        m_Screen->scrollViewDidEndDragging(table, false);
    }

    // Only the last-update text has a template here; the other texts come out as their key names,
    // which is what the tests compare with.
    zorb::test::KeyNameStrings m_Strings{{{"KOTAN_NEWS_LAST_UPDATE_STR", "Last update: %TIME%"}}};
    double m_Now = 1000.0;
    std::shared_ptr<TwoTabScreen> m_Screen;
};

TEST_F(TabsAndTable, APullReleasedAtSixtyFivePointsRefreshesAndOneAtSixtyFourDoesNot)
{
    struct Case {
        float y;
        bool refreshes;
    };
    const Case cases[] = {{-65, true}, {-64, false}, {-120, true}, {-10, false}};
    for (const Case& c : cases) {
        // A new screen for each case: the refresh started by -65 never finishes here and would
        // make the same screen ignore the next pull.
        auto screen = std::make_shared<TwoTabScreen>();
        m_Screen = screen;
        screen->view();
        pullTo(c.y);
        EXPECT_EQ(screen->m_Refreshes, c.refreshes ? 1 : 0) << c.y;
        EXPECT_EQ(screen->getMReloadingTable(), c.refreshes) << c.y;
        // Status 2 is the header while a refresh runs, 1 the header asking for a pull. The insets
        // of 60 and 6 go with them.
        EXPECT_EQ(screen->mUpdateHeaderView()->getStatus(), c.refreshes ? 2 : 1) << c.y;
        EXPECT_EQ(screen->mMainTableView()->contentInsetTop(), c.refreshes ? 60.0f : 6.0f) << c.y;
        EXPECT_FALSE(screen->getMCheckForRefresh()) << c.y;
    }
}

TEST_F(TabsAndTable, AFingerPullingTheTableDownPastTheThresholdRefreshesOnceAndNotAgainWhileItRuns)
{
    m_Screen->m_Rows = 3;
    // The table has to reload after m_Rows changes to ask for the new number of rows.
    m_Screen->mMainTableView()->reloadData();
    drag(40);
    EXPECT_EQ(m_Screen->m_Refreshes, 0);
    EXPECT_EQ(m_Screen->mUpdateHeaderView()->getStatus(), 1);
    drag(80);
    EXPECT_EQ(m_Screen->m_Refreshes, 1);
    // The header stays in view while the list reloads.
    EXPECT_EQ(m_Screen->mMainTableView()->contentOffset().y, -60.0f);
    // This pull is longer than the one that refreshed, but the running reload makes the handlers
    // return early, so the count stays at 1.
    drag(90);
    EXPECT_EQ(m_Screen->m_Refreshes, 1);
    m_Screen->synchingDone(nullptr);
    EXPECT_FALSE(m_Screen->getMReloadingTable());
    // With the reload done, the top inset falls from 60 to 6 and the table rests at -6. The next
    // pull then counts again.
    EXPECT_EQ(m_Screen->mMainTableView()->contentOffset().y, -6.0f);
    drag(80);
    EXPECT_EQ(m_Screen->m_Refreshes, 2);
}

TEST_F(TabsAndTable, TheHeaderAsksForAReleaseOnlyPastTheThresholdWhileTheFingerIsDown)
{
    auto& table = *m_Screen->mMainTableView();
    auto& header = *m_Screen->mUpdateHeaderView();
    // Arms the header; without this call the offsets below would not change its status.
    m_Screen->scrollViewWillBeginDragging(table);
    table.setPulledOffset(-70);
    EXPECT_EQ(header.getStatus(), 0);
    EXPECT_EQ(KOTAN_Utf8(header.mStatusLblView()->text()), "KOTAN_NEWS_RELEASE_TO_UPDATE_STR");
    table.setPulledOffset(-30);
    EXPECT_EQ(header.getStatus(), 1);
    EXPECT_EQ(KOTAN_Utf8(header.mStatusLblView()->text()), "KOTAN_NEWS_PULLDOWN_TO_UPDATE_STR");
    // The drag ends at -30, short of -65, so nothing refreshes and the header is disarmed.
    m_Screen->scrollViewDidEndDragging(table, false);
    // Without a finger the header does not follow.
    table.setPulledOffset(-70);
    EXPECT_EQ(header.getStatus(), 1);
}

TEST_F(TabsAndTable, LoadMoreRunsOnceTheOffsetReachesTheThresholdAndScrollingStayedStill)
{
    struct Case {
        int rows;
        float y;
        bool shown;
        bool loads;
    };
    // 66 x (rows - 1) - 300 + 8: 5 rows -28 (never), 20 rows 962.
    const Case cases[] = {{5, 30, true, false}, {20, 961, true, false}, {20, 962, true, true},
                          {20, 1000, false, false}, {6, 38, true, true}, {6, 37, true, false}};
    for (const Case& c : cases) {
        auto screen = std::make_shared<TwoTabScreen>();
        m_Screen = screen;
        screen->view();
        screen->m_Rows = c.rows;
        screen->m_ShowLoadMore = c.shown;
        auto& table = *screen->mMainTableView();
        // A height of 300 gives the thresholds in the table above; for 6 rows it is 66 x 5 - 300 +
        // 8 = 38, so 38 loads and 37 does not.
        table.setFrame(MakeRect(0, 40, 320, 300));
        table.reloadData();
        table.setContentOffset(qf::ui::Point{0, c.y}, false);
        // Makes sure the table took the offset unclamped. Five rows are 330 high, so 30 is as far
        // as they scroll in 300 points.
        ASSERT_EQ(table.contentOffset().y, c.y) << c.rows;
        // After 0.2 seconds the wait of 0.3 is still running, so even the cases that load must
        // show 0 here. The next 0.1 completes it.
        wait(0.2);
        EXPECT_EQ(screen->m_LoadMores, 0) << c.rows << " " << c.y;
        wait(0.1);
        EXPECT_EQ(screen->m_LoadMores, c.loads ? 1 : 0) << c.rows << " " << c.y;
        EXPECT_EQ(screen->getMReloadingTable(), c.loads) << c.rows << " " << c.y;
    }
}

TEST_F(TabsAndTable, EveryScrollPutsTheLoadMoreTestOffAndNoneRunsWhileAListReloads)
{
    m_Screen->m_Rows = 20;
    auto& table = *m_Screen->mMainTableView();
    table.setFrame(MakeRect(0, 40, 320, 300));
    table.reloadData();
    // Both this offset and the next lie past the threshold of 962, so timing alone decides when
    // the load happens.
    table.setContentOffset(qf::ui::Point{0, 970}, false);
    wait(0.2);
    // Comes 0.2 seconds after the first scroll and starts the wait afresh: the test is now due at
    // 0.5 rather than 0.3, which is why the count is still 0 at 0.4.
    table.setContentOffset(qf::ui::Point{0, 980}, false);
    wait(0.2);
    EXPECT_EQ(m_Screen->m_LoadMores, 0);
    wait(0.1);
    EXPECT_EQ(m_Screen->m_LoadMores, 1);
    // The first page is still loading: scrolling on asks for nothing more.
    table.setContentOffset(qf::ui::Point{0, 990}, false);
    wait(0.5);
    EXPECT_EQ(m_Screen->m_LoadMores, 1);
    // Clears the reloading flag. The screen still has 20 rows, so the threshold stays 962 and the
    // scroll to 1000 loads again.
    m_Screen->dataSourceDidFinishLoadingNewData();
    table.setContentOffset(qf::ui::Point{0, 1000}, false);
    wait(0.3);
    EXPECT_EQ(m_Screen->m_LoadMores, 2);
}

TEST_F(TabsAndTable, TheHeaderShowsNeverUpdatedUntilTheDataArrivesThenTheTimeOfArrival)
{
    auto& header = *m_Screen->mUpdateHeaderView();
    // The header's lower edge meets the top of the first row, so a pull is what brings it into
    // view.
    EXPECT_EQ(header.frame().origin.y, -header.frame().size.height);
    EXPECT_EQ(KOTAN_Utf8(header.mLastUpdateTimeLblView()->text()), "KOTAN_NEWS_LASTUPDATE_NEVER_STR");
    m_Screen->synchingDone(nullptr);
    EXPECT_EQ(KOTAN_Utf8(header.mLastUpdateTimeLblView()->text()),
              "Last update: " + zorb::KOTAN_ShortDateTime(1'800'000'000));
    // Feeds that did not change keep the date.
    KOTAN_UpdateTableHeaderView::setClock([] { return std::time_t(1'900'000'000); });
    // The clock has moved on, so a new stamp would show; false must leave the earlier time in
    // place.
    m_Screen->synchingDone(nullptr, false);
    EXPECT_EQ(KOTAN_Utf8(header.mLastUpdateTimeLblView()->text()),
              "Last update: " + zorb::KOTAN_ShortDateTime(1'800'000'000));
    header.setMLastUpdateDate(std::nullopt);
    EXPECT_EQ(KOTAN_Utf8(header.mLastUpdateTimeLblView()->text()), "KOTAN_NEWS_LASTUPDATE_NEVER_STR");
}

TEST_F(TabsAndTable, TheRightCounterHidesAtZeroAndTakesItsInsetOnlyBesideAWideTitle)
{
    auto font = std::make_shared<qf::text_test::MetricFont>();
    // Letters 10 wide make the sums exact: nine letters measure 90 and pass the limit of 80, eight
    // measure 80 and do not, because the comparison is strict.
    font->m_Advance = 10.0f;
    auto& tab = *m_Screen->mRightTabBtnView();
    tab.titleLabel()->setFont(font);
    // The title's label fills the tab.
    tab.setFrame(MakeRect(195, 0, 100, 40));
    // The limits are shares of this width, so the cases mean nothing unless the label is 100 wide.
    ASSERT_EQ(tab.titleLabel()->frame().size.width, 100);
    struct Case {
        const char* title;
        int number;
        bool counterShown;
        float right;
    };
    // 0.8 of the label's 100 points: 8 letters are not wide, 9 are.
    const Case cases[] = {{"abcdefghi", 3, true, 8}, {"abcdefghi", 0, false, 0}, {"abcdefgh", 3, true, 0},
                          {"abcdefghi", -2, false, 0}};
    for (const Case& c : cases) {
        m_Screen->m_RightName = c.title;
        // Must come first: it copies m_RightName into the tab's title, which setRightTabNumber
        // then measures. That call also writes the final insets.
        m_Screen->viewWillAppear(false);
        m_Screen->setRightTabNumber(c.number);
        EXPECT_EQ(!m_Screen->mRightCounter()->mCounterImg()->isHidden(), c.counterShown) << c.title << c.number;
        EXPECT_EQ(m_Screen->rightTabTitleInsets(), (KOTAN_TabsAndTableViewController::Insets{2, 0, -2, c.right}))
            << c.title << " " << c.number;
    }
}

TEST_F(TabsAndTable, TheEditBackButtonShowsEditOrBackAndAnyOtherStateDisablesItKeepingItsTitle)
{
    auto& button = *m_Screen->mEditBackTabBtnView();
    m_Screen->setEditBackTabState(1);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(KOTAN_Utf8(button.titleForState(qf::ui::ControlState::Normal)), "KOTAN_NEWS_EDIT_STR");
    m_Screen->setEditBackTabState(2);
    EXPECT_EQ(KOTAN_Utf8(button.titleForState(qf::ui::ControlState::Normal)), "KOTAN_FRIENDS_BACK_STR");
    // State 0 follows state 2, so the title left on the disabled button is the back title.
    m_Screen->setEditBackTabState(0);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(KOTAN_Utf8(button.titleForState(qf::ui::ControlState::Normal)), "KOTAN_FRIENDS_BACK_STR");
    EXPECT_EQ(m_Screen->getEditBackTabState(), 0);
}

TEST_F(TabsAndTable, ATabPressSelectsItAloneAndClosesTheHeader)
{
    // Starts a refresh that stays open, so the tab press has a spinning header to close.
    pullTo(-80);
    m_Screen->rightTabPressed(nullptr);
    EXPECT_TRUE(m_Screen->mRightTabBtnView()->isSelected());
    EXPECT_FALSE(m_Screen->mLeftTabBtnView()->isSelected());
    EXPECT_EQ(m_Screen->mUpdateHeaderView()->getStatus(), 1);
    EXPECT_FALSE(m_Screen->mUpdateHeaderView()->mActivityView()->isAnimating());
    m_Screen->leftTabPressed(nullptr);
    EXPECT_TRUE(m_Screen->mLeftTabBtnView()->isSelected());
    EXPECT_FALSE(m_Screen->mRightTabBtnView()->isSelected());
}

TEST_F(TabsAndTable, ATouchedCellHighlightsOnlyWhileItIsSelectable)
{
    m_Screen->m_Rows = 2;
    auto& table = *m_Screen->mMainTableView();
    table.setFrame(MakeRect(0, 0, 320, 300));
    table.reloadData();
    // The cast gives access to m_Lit, which the table's general cell type does not have.
    auto row = std::dynamic_pointer_cast<CountingRow>(table.cellForRowAtIndexPath(qf::ui::IndexPath{0, 0}));
    ASSERT_TRUE(row);
    // The first row's point, where the window reports the touch.
    const qf::ui::Point onRow = table.convertPointToView(qf::ui::Point{50, 20}, nullptr);
    table.touchesBegan(qf::ui::Touch{onRow});
    EXPECT_TRUE(row->isHighlighted());
    table.touchesEnded(qf::ui::Touch{onRow});
    EXPECT_FALSE(row->isHighlighted());
    // One touch gives exactly one switch on and one switch off, in that order.
    EXPECT_EQ(row->m_Lit, (std::vector<bool>{true, false}));
    row->setMIsSelectable(false);
    table.touchesBegan(qf::ui::Touch{onRow});
    EXPECT_FALSE(row->isHighlighted());
    table.touchesEnded(qf::ui::Touch{onRow});
    // The size is still 2, so touching the row while it is not selectable did not call
    // highlightCell at all.
    EXPECT_EQ(row->m_Lit.size(), 2u);
}

TEST_F(TabsAndTable, OnlyALayoutOfACellClassMakesACell)
{
    zorb::test::LoadTestLayouts({{"KOTAN_UpdateTableHeaderView", 320, 60, {{"mStatusLblView", 0, 12, 320, 32}}},
                                 {"KOTAN_LoadMoreView", 300, 50, {{"mStatusLblView", 40, 8, 260, 28}}}},
                                "kotan-tables.sb");
    // This layout is loaded, yet it yields null because its class is not a cell; a name with no
    // layout gives the same result.
    EXPECT_EQ(KOTAN_TableViewCell::cellFromNibNamed("KOTAN_UpdateTableHeaderView"), nullptr);
    EXPECT_EQ(KOTAN_TableViewCell::cellFromNibNamed(""), nullptr);
    EXPECT_EQ(KOTAN_TableViewCell::cellFromNibNamed("KOTAN_NoSuchLayout"), nullptr);
    auto more = KOTAN_TableViewCell::createCell<zorb::KOTAN_LoadMoreView>();
    ASSERT_TRUE(more);
    // Initialised: 36 high at the layout's width, its label where the layout
    // puts it, asking to pull up.
    EXPECT_EQ(more->frame(), MakeRect(0, 0, 300, 36));
    // The layout's label is 260 by 28; initialising keeps its corner at 40, 8 and leaves it 220 by
    // 20.
    EXPECT_EQ(more->mStatusLblView()->frame(), MakeRect(40, 8, 220, 20));
    EXPECT_TRUE(more->getMIsSelectable());
    EXPECT_EQ(KOTAN_Utf8(more->mStatusLblView()->text()), "KOTAN_NEWS_PULLUP_TO_LOAD_MORE_STR");
    more->toggleActivityView(true);
    EXPECT_EQ(KOTAN_Utf8(more->mStatusLblView()->text()), "KOTAN_NEWS_LOADING_MORE_STR");
    more->toggleActivityView(false);
    EXPECT_EQ(more->getStatus(), 2);
    more->setStatus(7);
    EXPECT_EQ(KOTAN_Utf8(more->mStatusLblView()->text()), "KOTAN_NEWS_LOADING_MORE_STR");
    // Moves the row down and must keep the width and the height of 36 set on initialising.
    more->setY(120);
    EXPECT_EQ(more->frame(), MakeRect(0, 120, 300, 36));
    // The layout cache is shared by the whole process, so the test layouts are removed before
    // another test looks one up.
    qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
}

} // namespace
