/*
 * Builds a two-tab bar above one table and turns the table's scroll events into two requests:
 * refresh after a pull, and load more near the end of the list. loadView creates and wires the
 * views, which viewDidLoad needs in place to set the titles and hang the refresh header on the
 * table. A released pull leads to reloadTableViewDataSource and a list left still near its end
 * leads to loadMore. Both paths set mReloadingTable first, which shuts out further requests until
 * the screen reports back through synchingDone or a dataSourceDidFinish method.
 */
#include "zorb/ui/KOTAN_TabsAndTableViewController.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/ui/KOTAN_CounterView.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_TableViewCell.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_UpdateTableHeaderView.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <cmath>

namespace zorb {

namespace {

// Looked up in KOTAN_StringManager for the edit/back button's title: this key serves state 1, the
// next one state 2.
constexpr int kEditKey = 65;
constexpr int kBackKey = 30;
// The table's top inset while the header spins, and at rest.
constexpr float kRefreshingInset = 60.0f;
constexpr float kRestingInset = 6.0f;
const qf::ui::Size kDefaultScreenSize{320, 367};
// Where the content starts below the tab strip when the layout does not say.
constexpr float kTabStripHeight = 53.0f;

} // namespace

KOTAN_TabsAndTableViewController::KOTAN_TabsAndTableViewController() = default;

// The table is shared and can outlive this controller, so the pointers back to it are dropped
// here. The table is still null if loadView never ran.
KOTAN_TabsAndTableViewController::~KOTAN_TabsAndTableViewController()
{
    if (m_MainTableView) {
        m_MainTableView->setDataSource(nullptr);
        m_MainTableView->setTableDelegate(nullptr);
        m_MainTableView->setDragListener(nullptr);
    }
}

void KOTAN_TabsAndTableViewController::loadView()
{
    const KOTAN_LayoutSource source(getNibName(), kDefaultScreenSize);
    const qf::ui::Size size = source.view()->frame().size;
    auto root = std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, size.width, size.height));
    source.view()->setFrame(qf::ui::MakeRect(0, 0, size.width, size.height));
    root->addSubview(source.view());
    // The tab strip stands above the content, outside it: the screens lay
    // the content below the strip and their table and network choice at
    // its top, which would otherwise cover the tabs.
    m_ContentView = std::make_shared<qf::ui::View>(
        source.frame("mContentView", qf::ui::MakeRect(0, kTabStripHeight, size.width, size.height - kTabStripHeight)));
    root->addSubview(m_ContentView);
    // The table lies inside m_ContentView, so its frame is taken relative to that view's origin.
    // As a fallback, a view 367 high with its content at 53 gives a table 314 high.
    const qf::ui::Point contentOrigin = m_ContentView->frame().origin;
    auto place = [&](const char* outlet, qf::ui::Rect fallback) { return source.frame(outlet, fallback); };
    m_TabBarImgView = std::make_shared<qf::ui::ImageView>(place("mTabBarImgView", qf::ui::MakeRect(0, 0, size.width, 40)));
    m_MainTableView = std::make_shared<KOTAN_RefreshTableView>(source.frameIn(
        "mMainTableView", qf::ui::MakeRect(0, 0, size.width, size.height - contentOrigin.y), contentOrigin));
    m_EditBackTabBtnView = std::make_shared<qf::ui::Button>(place("mEditBackTabBtnView", qf::ui::MakeRect(5, 5, 60, 30)));
    m_LeftTabBtnView = std::make_shared<qf::ui::Button>(place("mLeftTabBtnView", qf::ui::MakeRect(70, 0, 125, 40)));
    m_RightTabBtnView = std::make_shared<qf::ui::Button>(place("mRightTabBtnView", qf::ui::MakeRect(195, 0, 125, 40)));
    m_RightCounter = KOTAN_CounterView::counterViewFromNib();
    if (!m_RightCounter)
        m_RightCounter = std::make_shared<KOTAN_CounterView>(qf::ui::MakeRect(0, 0, 24, 20));
    // The fallback frame fixes just the counter's corner and keeps the size it was made with.
    const qf::ui::Rect counter = m_RightCounter->frame();
    m_RightCounter->setFrame(place("mRightCounter", qf::ui::MakeRect(290, 2, counter.size.width, counter.size.height)));
    m_ContentView->addSubview(m_MainTableView);
    root->addSubview(m_TabBarImgView);
    for (const auto& button : {m_EditBackTabBtnView, m_LeftTabBtnView, m_RightTabBtnView}) {
        button->titleLabel()->setFont(KOTAN_ArialFont(13.0f));
        root->addSubview(button);
    }
    root->addSubview(m_RightCounter);
    m_RightCounter->setLblValue(0);
    // Matches the initial mEditBackTabState of 0: the button stays off until setEditBackTabState
    // gets 1 or 2.
    m_EditBackTabBtnView->setEnabled(false);
    // The three handlers are virtual, so a screen's override receives the press. The actions
    // capture this and need the controller alive when a button fires.
    m_EditBackTabBtnView->addAction([this](qf::ui::Button& button) { editBackTabPressed(&button); });
    m_LeftTabBtnView->addAction([this](qf::ui::Button& button) { leftTabPressed(&button); });
    m_RightTabBtnView->addAction([this](qf::ui::Button& button) { rightTabPressed(&button); });
    // The load-more threshold is worked out from the same constant, so rows of another height
    // would shift the point where loading starts.
    m_MainTableView->setRowHeight(kLoadMoreRowHeight);
    m_MainTableView->setDataSource(this);
    m_MainTableView->setTableDelegate(this);
    m_MainTableView->setDragListener(this);
    m_MainTableView->setContentInsetTop(kRestingInset);
    setView(root);
}

void KOTAN_TabsAndTableViewController::viewDidLoad()
{
    setTabTitles();
    mUpdateHeaderView_ = KOTAN_UpdateTableHeaderView::createFromNib();
    mUpdateHeaderView_->initialize();
    mUpdateHeaderView_->setMLastUpdateDate(std::nullopt);
    m_MainTableView->addSubview(mUpdateHeaderView_);
}

// The names come from virtual hooks and are asked for again in viewWillAppear, so a name that
// changed while the screen was away is picked up.
void KOTAN_TabsAndTableViewController::setTabTitles()
{
    m_LeftTabBtnView->setTitle(KOTAN_ShownText(getLeftTabName()), qf::ui::ControlState::Normal);
    m_RightTabBtnView->setTitle(KOTAN_ShownText(getRightTabName()), qf::ui::ControlState::Normal);
}

float KOTAN_TabsAndTableViewController::measuredRightTabTitleWidth() const
{
    const auto& label = m_RightTabBtnView->titleLabel();
    qf::ui::Label measured(label->frame());
    measured.setFont(label->font());
    measured.setNumberOfLines(label->numberOfLines());
    measured.setText(m_RightTabBtnView->titleForState(qf::ui::ControlState::Normal));
    const qf::ui::Size box = label->frame().size;
    // A line count of 0 would make the box no height at all, so it counts as one line.
    const int lines = label->numberOfLines() > 0 ? label->numberOfLines() : 1;
    return measured.sizeThatFits(qf::ui::Size{box.width, box.height * static_cast<float>(lines)}).width;
}

void KOTAN_TabsAndTableViewController::viewWillAppear(bool animated)
{
    setTabTitles();
    const float labelWidth = m_RightTabBtnView->titleLabel()->frame().size.width;
    const bool wide = measuredRightTabTitleWidth() > 0.9f * labelWidth;
    // This replaces all four insets, as setRightTabNumber does, so the later call wins; room for
    // the counter has to be set after this. In a label 100 wide, a title of 90 gets no left inset
    // and one of 91 gets 1.
    m_RightTabInsets = Insets{2, wide ? 1.0f : 0.0f, -2, 0};
    for (const qf::ui::IndexPath& path : m_MainTableView->indexPathsForVisibleRows())
        if (auto* cell = dynamic_cast<KOTAN_TableViewCell*>(m_MainTableView->cellForRowAtIndexPath(path).get()))
            cell->viewWillAppear(animated);
}

// Stamps the time on every call, but passes false on, so the table is not scrolled to its top.
void KOTAN_TabsAndTableViewController::synchingDone(void*)
{
    mUpdateHeaderView_->setMLastUpdateDate(KOTAN_UpdateTableHeaderView::now());
    dataSourceDidFinishLoadingNewData();
}

// Without changed feeds the old update time stays, yet the refresh still ends and the header
// closes.
void KOTAN_TabsAndTableViewController::synchingDone(void*, bool isUpdateFeeds)
{
    if (isUpdateFeeds)
        mUpdateHeaderView_->setMLastUpdateDate(KOTAN_UpdateTableHeaderView::now());
    dataSourceDidFinishLoadingNewDataUpdateFeeds(isUpdateFeeds);
}

void KOTAN_TabsAndTableViewController::dataSourceDidFinishLoadingNewData()
{
    dataSourceDidFinishLoadingNewDataUpdateFeeds(false);
}

void KOTAN_TabsAndTableViewController::dataSourceDidFinishLoadingNewDataUpdateFeeds(bool updateFeeds)
{
    mReloadingTable = false;
    hideUpdateHeaderView();
    // mScrollView is set when a pull starts a refresh, so a reload begun without one leaves the
    // player's position alone.
    if (updateFeeds && mScrollView != nullptr)
        scrollTableToTop();
}

// Neither argument changes the result. The larger inset keeps the header in view while the list
// reloads.
void KOTAN_TabsAndTableViewController::showReloadAnimationAnimated(bool, bool)
{
    mReloadingTable = true;
    mUpdateHeaderView_->toggleActivityView(true);
    m_MainTableView->setContentInsetTop(kRefreshingInset);
}

// Leaves mReloadingTable as it is: a tab press during a refresh closes the header, but new pulls
// stay ignored until the reload is reported done.
void KOTAN_TabsAndTableViewController::hideUpdateHeaderView()
{
    m_MainTableView->setContentInsetTop(kRestingInset);
    mUpdateHeaderView_->setStatus(KOTAN_UpdateTableHeaderView::kPullDownToUpdate);
    mUpdateHeaderView_->toggleActivityView(false);
}

void KOTAN_TabsAndTableViewController::setRightTabNumber(int number)
{
    m_RightCounter->setLblValue(number);
    const float labelWidth = m_RightTabBtnView->titleLabel()->frame().size.width;
    // The right inset needs both a wide title and a number of at least 1. In a label 100 wide, a
    // title of 90 with number 3 gets 8, while a title of 80 gets 0.
    const bool wide = measuredRightTabTitleWidth() > 0.8f * labelWidth;
    m_RightTabInsets = Insets{2, 0, -2, wide && number >= 1 ? 8.0f : 0.0f};
}

// State 1 shows the edit title and 2 the back title. Other values disable the button, keep its
// last title and are stored as given.
void KOTAN_TabsAndTableViewController::setEditBackTabState(int state)
{
    KOTAN_StringManager& strings = *KOTAN_StringManager::getSharedInstance();
    if (state == 1 || state == 2) {
        m_EditBackTabBtnView->setTitle(KOTAN_ShownText(strings.getStringWithKey(state == 1 ? kEditKey : kBackKey)),
                                       qf::ui::ControlState::Normal);
        m_EditBackTabBtnView->setEnabled(true);
    } else {
        m_EditBackTabBtnView->setEnabled(false);
    }
    mEditBackTabState = state;
}

// Sets both buttons so that one tab alone ends up selected. The sender is not read, so null will
// do.
void KOTAN_TabsAndTableViewController::leftTabPressed(qf::ui::Button*)
{
    hideUpdateHeaderView();
    m_LeftTabBtnView->setSelected(true);
    m_RightTabBtnView->setSelected(false);
}

void KOTAN_TabsAndTableViewController::rightTabPressed(qf::ui::Button*)
{
    hideUpdateHeaderView();
    m_RightTabBtnView->setSelected(true);
    m_LeftTabBtnView->setSelected(false);
}

void KOTAN_TabsAndTableViewController::leftTabTouchDown(qf::ui::Button*) { m_LeftTabBtnView->setSelected(false); }
void KOTAN_TabsAndTableViewController::rightTabTouchDown(qf::ui::Button*) { m_RightTabBtnView->setSelected(false); }
void KOTAN_TabsAndTableViewController::leftTabDragExit(qf::ui::Button*) { m_LeftTabBtnView->setSelected(true); }
void KOTAN_TabsAndTableViewController::rightTabDragExit(qf::ui::Button*) { m_RightTabBtnView->setSelected(true); }

void KOTAN_TabsAndTableViewController::leftTabDragEnter(qf::ui::Button*)
{
    if (m_LeftTabBtnView->isHighlighted())
        m_LeftTabBtnView->setSelected(false);
}

void KOTAN_TabsAndTableViewController::rightTabDragEnter(qf::ui::Button*)
{
    if (m_RightTabBtnView->isHighlighted())
        m_RightTabBtnView->setSelected(false);
}

// Arms the header to follow the finger; scrollViewDidEndDragging disarms it, so later movement
// leaves the header's text alone.
void KOTAN_TabsAndTableViewController::scrollViewWillBeginDragging(qf::ui::ScrollView&)
{
    if (!mReloadingTable)
        mCheckForRefresh = true;
}

void KOTAN_TabsAndTableViewController::scrollViewDidScroll(qf::ui::ScrollView& scrollView)
{
    if (mReloadingTable)
        return;
    const float y = scrollView.contentOffset().y;
    if (mCheckForRefresh && mUpdateHeaderView_) {
        const int status = mUpdateHeaderView_->getStatus();
        // Offsets above the first row are negative: -70 turns the header to release, and going
        // back to -30 turns it to pull down again. At exactly -65 neither comparison holds and the
        // status stays.
        if (status == KOTAN_UpdateTableHeaderView::kReleaseToUpdate && y > kRefreshPull && y < 0.0f)
            mUpdateHeaderView_->setStatus(KOTAN_UpdateTableHeaderView::kPullDownToUpdate);
        else if ((status == KOTAN_UpdateTableHeaderView::kPullDownToUpdate ||
                  status == KOTAN_UpdateTableHeaderView::kLoading) &&
                 y < kRefreshPull)
            mUpdateHeaderView_->setStatus(KOTAN_UpdateTableHeaderView::kReleaseToUpdate);
    }
    // The load-more test runs once scrolling has been still for a moment.
    m_LoadMoreTest.cancelAll();
    qf::ui::ScrollView* table = &scrollView;
    m_LoadMoreTest.performAfterDelay(kLoadMoreStillness, [this, table] { scrollViewDidEndScrollingAnimation(*table); });
}

void KOTAN_TabsAndTableViewController::scrollViewDidEndDragging(qf::ui::ScrollView& scrollView, bool)
{
    if (mReloadingTable)
        return;
    mScrollView = nullptr;
    if (scrollView.contentOffset().y <= kRefreshPull) {
        // The reloading state is set before the hook runs, so a screen that finishes inside the
        // hook can clear it. In the other order the flag and the spinner would stay on.
        showReloadAnimationAnimated(true, true);
        reloadTableViewDataSource(false);
        mScrollView = &scrollView;
    }
    mCheckForRefresh = false;
}

void KOTAN_TabsAndTableViewController::scrollViewDidEndScrollingAnimation(qf::ui::ScrollView& scrollView)
{
    // Drops a waiting test, so a direct call is not followed by a second one.
    m_LoadMoreTest.cancelAll();
    if (mReloadingTable)
        return;
    // The interface is not a base of this class, so the cast looks it up on the actual screen. A
    // screen that does not derive from it gets null and never loads more.
    auto* source = dynamic_cast<KOTAN_LoadMoreSource*>(this);
    if (source == nullptr || !source->mustShowLoadMore())
        return;
    const int rows = getFeedsCount();
    const float height = scrollView.frame().size.height;
    // The offset at which the table's lower edge is 8 points into the last row. For 20 rows in a
    // table 300 high: 66 x 19 - 300 + 8 = 962.
    const int threshold = static_cast<int>(kLoadMoreRowHeight * static_cast<float>(rows - 1) - height + 8.0f);
    if (threshold < 1)
        return;
    if (scrollView.contentOffset().y < static_cast<float>(threshold))
        return;
    // Set before the call so that a loadMore which finishes at once can clear it, and so that
    // scrolling on does not ask for the same rows again.
    mReloadingTable = true;
    source->loadMore();
}

} // namespace zorb
