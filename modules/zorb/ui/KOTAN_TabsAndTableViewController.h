// The shape the Friends and News screens share: a bar of two tabs with an
// edit/back button and a counter on the right tab, over one table that the
// player pulls down to refresh and, where a screen takes part, scrolls to
// its end to load more. Screens derive from it and fill in the hooks.
#pragma once

#include "zorb/ui/KOTANUIViewController.h"
#include "zorb/ui/KOTAN_RefreshTableView.h"

#include "viewkit/Timers.h"

#include <memory>
#include <string>

namespace qf::ui {
class Button;
class ImageView;
}

namespace zorb {

class KOTAN_CounterView;
class KOTAN_UpdateTableHeaderView;

// A screen that loads more rows at the end of its list derives from this.
class KOTAN_LoadMoreSource {
public:
    virtual ~KOTAN_LoadMoreSource() = default;
    virtual bool mustShowLoadMore() = 0;
    virtual void loadMore() = 0;
};

class KOTAN_TabsAndTableViewController : public KOTANUIViewController,
                                         public qf::ui::TableViewDataSource,
                                         public qf::ui::TableViewDelegate,
                                         public KOTAN_TableDragListener {
public:
    static const char* getNibName() { return "KOTAN_TabsAndTableViewController"; }
    // Pulls released this far above the first row refresh.
    static constexpr float kRefreshPull = -65.0f;
    // Rows counted by the load-more test.
    static constexpr float kLoadMoreRowHeight = 66.0f;
    static constexpr double kLoadMoreStillness = 0.3;

    KOTAN_TabsAndTableViewController();
    ~KOTAN_TabsAndTableViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // --- hooks ---------------------------------------------------------------------
    virtual std::string getLeftTabName() { return {}; }
    virtual std::string getRightTabName() { return {}; }
    virtual void editBackTabPressed(qf::ui::Button*) {}
    virtual int tableViewNumberOfRowsInSection(qf::ui::TableView&, int) { return 0; }
    virtual std::shared_ptr<qf::ui::TableViewCell> tableViewCellForRowAtIndexPath(qf::ui::TableView&,
                                                                                  qf::ui::IndexPath)
    {
        return nullptr;
    }
    // False: a pull asks for fresh data.
    virtual void reloadTableViewDataSource(bool) {}
    virtual int getFeedsCount() { return 0; }
    virtual void scrollTableToTop() {}
    void reloadData() override {}
    void orientationChanged() override { reloadData(); }

    // --- for the screens ---------------------------------------------------------------
    void synchingDone(void* sender);
    void synchingDone(void* sender, bool isUpdateFeeds);
    void dataSourceDidFinishLoadingNewData();
    void dataSourceDidFinishLoadingNewDataUpdateFeeds(bool updateFeeds);
    void showReloadAnimationAnimated(bool animated, bool isUpdateHeader);
    void hideUpdateHeaderView();
    void setRightTabNumber(int number);
    void setEditBackTabState(int state);
    int getEditBackTabState() const { return mEditBackTabState; }
    virtual void leftTabPressed(qf::ui::Button* sender);
    virtual void rightTabPressed(qf::ui::Button* sender);
    void leftTabTouchDown(qf::ui::Button* sender);
    void rightTabTouchDown(qf::ui::Button* sender);
    void leftTabDragExit(qf::ui::Button* sender);
    void rightTabDragExit(qf::ui::Button* sender);
    void leftTabDragEnter(qf::ui::Button* sender);
    void rightTabDragEnter(qf::ui::Button* sender);
    bool getMReloadingTable() const { return mReloadingTable; }
    void setMReloadingTable(bool reloading) { mReloadingTable = reloading; }
    bool getMCheckForRefresh() const { return mCheckForRefresh; }

    // --- the table's events ----------------------------------------------------------
    void scrollViewWillBeginDragging(qf::ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(qf::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(qf::ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndScrollingAnimation(qf::ui::ScrollView& scrollView);
    // Whether a load-more test waits for scrolling to stay still.
    bool isLoadMoreTestPending() const { return m_LoadMoreTest.pending() != 0; }

    // --- outlets -----------------------------------------------------------------------
    const std::shared_ptr<qf::ui::Button>& mLeftTabBtnView() const { return m_LeftTabBtnView; }
    const std::shared_ptr<qf::ui::Button>& mRightTabBtnView() const { return m_RightTabBtnView; }
    const std::shared_ptr<qf::ui::Button>& mEditBackTabBtnView() const { return m_EditBackTabBtnView; }
    const std::shared_ptr<qf::ui::ImageView>& mTabBarImgView() const { return m_TabBarImgView; }
    const std::shared_ptr<KOTAN_CounterView>& mRightCounter() const { return m_RightCounter; }
    const std::shared_ptr<KOTAN_RefreshTableView>& mMainTableView() const { return m_MainTableView; }
    const std::shared_ptr<qf::ui::View>& mContentView() const { return m_ContentView; }
    const std::shared_ptr<KOTAN_UpdateTableHeaderView>& mUpdateHeaderView() const { return mUpdateHeaderView_; }
    // The right tab's title insets (top, left, bottom, right).
    struct Insets {
        float top = 0, left = 0, bottom = 0, right = 0;
        bool operator==(const Insets&) const = default;
    };
    const Insets& rightTabTitleInsets() const { return m_RightTabInsets; }

    // --- the table's data source and delegate --------------------------------------------
    int numberOfRowsInSection(qf::ui::TableView& table, int section) final
    {
        return tableViewNumberOfRowsInSection(table, section);
    }
    std::shared_ptr<qf::ui::TableViewCell> cellForRowAtIndexPath(qf::ui::TableView& table,
                                                                 qf::ui::IndexPath path) final
    {
        return tableViewCellForRowAtIndexPath(table, path);
    }

protected:
    // The right tab's title measured in its label's font within the label's
    // width and its lines' height.
    float measuredRightTabTitleWidth() const;
    void setTabTitles();

    int mEditBackTabState = 0;
    std::shared_ptr<KOTAN_UpdateTableHeaderView> mUpdateHeaderView_;
    // The table whose pull started the running refresh; not owned.
    qf::ui::ScrollView* mScrollView = nullptr;
    bool mCheckForRefresh = false;
    bool mReloadingTable = false;

private:
    std::shared_ptr<qf::ui::Button> m_LeftTabBtnView;
    std::shared_ptr<qf::ui::Button> m_RightTabBtnView;
    std::shared_ptr<qf::ui::Button> m_EditBackTabBtnView;
    std::shared_ptr<qf::ui::ImageView> m_TabBarImgView;
    std::shared_ptr<KOTAN_CounterView> m_RightCounter;
    std::shared_ptr<KOTAN_RefreshTableView> m_MainTableView;
    std::shared_ptr<qf::ui::View> m_ContentView;
    Insets m_RightTabInsets;
    qf::ui::DelayedCalls m_LoadMoreTest;
};

} // namespace zorb
