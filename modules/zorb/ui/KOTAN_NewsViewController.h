// The overlay's News screen (screen 1). The updates tab pages the player's
// stories 20 at a time, newest first, with pull-to-refresh, a load-more row
// while more pages may exist and a floating banner; the invites tab lists
// the friend requests and then the friends' challenges to accept, decline
// or ignore, and carries the invitations badge. A touched story, request
// or challenge turns into its action row, one at a time.
#pragma once

#include "zorb/overlay/KOTAN_NewsFeed.h"
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"
#include "zorb/overlay/KOTAN_PopupResultsLoadingViewController.h"
#include "zorb/ui/KOTAN_FeedCellListeners.h"
#include "zorb/ui/KOTAN_NewsStoryList.h"
#include "zorb/ui/KOTAN_TabsAndTableViewController.h"
#include "zorb/ui/KOTAN_UserCellListeners.h"

#include "qf/NotificationCenter.h"
#include "viewkit/Timers.h"
#include "viewkit/ViewController.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::ui {
// Forward declarations are enough for both classes, since the banner holds its picture through a
// shared_ptr and takes the image by reference to one. Code that calls into either class has to
// include its full header.
class Image;
class ImageView;
}

namespace zorb {

// Named here because showFeedBanner takes one by reference; the complete type is needed just where
// its fields are read.
struct Banner;

// What the floating banner tells the screen it floats over.
class KOTAN_FeedBannerListener {
public:
    virtual ~KOTAN_FeedBannerListener() = default;
    virtual void bannerSelectedWithUrl(const std::string& url, int bannerId) = 0;
};

// The promotional picture over the lower edge of the updates tab; touching
// it hands its link and id to the listener.
class KOTAN_FeedBannerViewController : public qf::ui::ViewController {
public:
    static const char* getNibName() { return "KOTAN_FeedBannerViewController"; }
    // The banner is as wide as the overlay's 320-point content column, so it spans the column edge
    // to edge at that size.
    static constexpr float kWidth = 320.0f;
    static constexpr float kHeight = 50.0f;

    void loadView() override;
    void setImage(const std::shared_ptr<qf::ui::Image>& image);
    void bannerClicked();
    void setMBannerId(int id) { mBannerId = id; }
    int getMBannerId() const { return mBannerId; }
    void setMBannerUrl(const std::string& url) { mBannerUrl = url; }
    const std::string& getMBannerUrl() const { return mBannerUrl; }
    // The listener is kept as a plain pointer and is not owned. Whoever sets it must keep it alive
    // as long as the banner can be touched, or set null before it goes.
    void setMDelegate(KOTAN_FeedBannerListener* delegate) { mDelegate = delegate; }
    // Hands out a reference to the member itself, which is an empty pointer until the picture view
    // has been created. Check it when calling early.
    const std::shared_ptr<qf::ui::ImageView>& mBannerImgView() const { return m_BannerImgView; }
    const std::shared_ptr<qf::ui::Button>& mBannerBtnView() const { return m_BannerBtnView; }

private:
    KOTAN_FeedBannerListener* mDelegate = nullptr;
    std::shared_ptr<qf::ui::ImageView> m_BannerImgView;
    std::shared_ptr<qf::ui::Button> m_BannerBtnView;
    // The id and the link belong together, since the listener receives both in one call; when one
    // is set for a new banner, set the other too.
    int mBannerId = 0;
    std::string mBannerUrl;
};

// One object answers for all kinds of rows, the popups and the banner, while the base class
// supplies the tabs and the table. The row callbacks pass a path and no record, so the controller
// finds the record again in the list of the current tab. Both tabs share the one table and the one
// selected row, which makes mFeedTab decide what a row number means.
class KOTAN_NewsViewController : public KOTAN_TabsAndTableViewController,
                                 public KOTAN_LoadMoreSource,
                                 public KOTAN_NewsFeedSuperCellDelegate,
                                 public KOTAN_NewsFeedStoryDelegate,
                                 public KOTAN_NewsFeedScoreCellDelegate,
                                 public KOTAN_NewsFeedAchievementCellDelegate,
                                 public KOTAN_NewsFeedGameplayCellDelegate,
                                 public KOTAN_NewsFeedPromotionCellDelegate,
                                 public KOTAN_NewsFeedNewsCellDelegate,
                                 public KOTAN_FRAFeedDelegate,
                                 public KOTAN_TwoBtnUserDescDelegate,
                                 public KOTAN_FriendReqAcceptDelegate,
                                 public KOTAN_FriendChallengeAcceptDelegate,
                                 public KOTAN_FriendsBlankDelegate,
                                 public KOTAN_PopupResultsLoadingDelegate,
                                 public KOTAN_PopupErrorMessageViewControllerDelegate,
                                 public KOTAN_FeedBannerListener {
public:
    using UpdatesList = std::optional<KOTAN_NewsStoryList>;
    using FeedList = std::optional<std::vector<KOTAN_NewsFeed>>;

    // The screen has no nib of its own and loads the one of its base class.
    static const char* getNibName() { return "KOTAN_TabsAndTableViewController"; }
    // The number of stories in one page: the first covers rows 0 to 19, and a full second one
    // continues at row 20.
    static constexpr int kPageSize = 20;
    static constexpr float kRowHeight = 66.0f;
    // The banner type the news asks for.
    static constexpr int kNewsBannerType = 10;
    // Seconds before friend requests without a picture try theirs again.
    static constexpr double kReloadAvatarsTimeInterval = 3.0;

    KOTAN_NewsViewController();
    ~KOTAN_NewsViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The view is being let go of: the avatar timer with it.
    void viewDidUnload();
    std::string getNavTitle() override;
    std::string getLeftTabName() override;
    std::string getRightTabName() override;

    void openingView() override;
    void closingView() override;
    void pausingView() override { synchingDone(nullptr); }
    void resumingView() override;
    // A plain update takes the same path as a data reload, so there is one routine to keep right
    // for both.
    void updateView() override { reloadData(); }
    void orientationChanged() override;
    void reloadData() override;
    void setButtonInteractionState(bool enabled) override;
    void checkResetInvitesBadgeCount();
    // The invites tab's counter; the number is kept for whoever asks.
    void setRightTabNumber(int number);
    // Public and writable, but a direct assignment changes the number alone; go through
    // setRightTabNumber so that the tab's counter follows.
    int mRightTabNumber = 0;

    void leftTabPressed(qf::ui::Button* sender) override;
    void rightTabPressed(qf::ui::Button* sender) override;
    void reloadTableViewDataSource(bool showLoading) override;
    void loadMore() override;
    // Returns the stored flag and works nothing out from the list. Code that replaces or extends
    // the list therefore has to bring the flag up to date before the table asks.
    bool mustShowLoadMore() override { return mMustShowLoadMoreButton; }
    int getFeedsCount() override;
    void scrollTableToTop() override;

    // --- the table -------------------------------------------------------------------
    int tableViewNumberOfRowsInSection(qf::ui::TableView& table, int section) override;
    // The path is ignored and 66 points are given for every row. A story that turns into its
    // action row thus leaves the rows below it where they are.
    float heightForRowAtIndexPath(qf::ui::TableView&, qf::ui::IndexPath) override { return kRowHeight; }
    std::shared_ptr<qf::ui::TableViewCell> tableViewCellForRowAtIndexPath(qf::ui::TableView& table,
                                                                          qf::ui::IndexPath path) override;
    void didSelectRowAtIndexPath(qf::ui::TableView& table, qf::ui::IndexPath path) override;

    // --- the rows' buttons -----------------------------------------------------------
    void newsFeedSuperClose(const qf::ui::IndexPath& path) override { feedClosed(path); }
    // The single way to close an expanded row: the close callbacks of the story cells and of the
    // two-button cells forward here, so a change in this method reaches both tabs.
    void feedClosed(const qf::ui::IndexPath& path) override;
    void twoBtnCellClosed(const qf::ui::IndexPath& path) override { feedClosed(path); }
    // Here and in the callbacks below the path is all that arrives. The list may have been
    // replaced since the cell was drawn, so the row has to be looked up and checked before its
    // record is used.
    void newsFeedScoreProfile(const qf::ui::IndexPath& path) override;
    void newsFeedAchievementProfile(const qf::ui::IndexPath& path) override;
    void newsFeedGameplayProfile(const qf::ui::IndexPath& path) override;
    void newsFeedScoreLaunch(const qf::ui::IndexPath& path) override;
    void newsFeedAchievementLaunch(const qf::ui::IndexPath& path) override;
    void newsFeedGameplayLaunch(const qf::ui::IndexPath& path) override;
    void newsFeedScoreChallenge(const qf::ui::IndexPath& path) override;
    void newsFeedAchievementChallenge(const qf::ui::IndexPath& path) override;
    void newsFeedGameplayChallenge(const qf::ui::IndexPath& path) override;
    void newsFeedPromotionLaunch(const qf::ui::IndexPath& path) override;
    void newsFeedPromotionGetIt(const qf::ui::IndexPath& path) override;
    void newsFeedNewsGoTo(const qf::ui::IndexPath& path) override;
    void buyAction(int row) override;
    void showLaunchErrorPopup(const qf::ui::IndexPath& path) override;
    bool errorPopupClickedButtonAtIndex(int index) override;
    void acceptFriend(const qf::ui::IndexPath& path) override;
    void rejectFriend(const qf::ui::IndexPath& path) override;
    void profileFriendPressed(const qf::ui::IndexPath& path) override;
    void ignoreFriendChallenge(const qf::ui::IndexPath& path) override;
    void launchFriendChallenge(const qf::ui::IndexPath& path) override;
    void reportUserAtIndex(const qf::ui::IndexPath& path, const std::string& message) override;
    void blockUserAtIndex(const qf::ui::IndexPath& path) override;
    void resultsLoadingCancelled() override;
    void bannerSelectedWithUrl(const std::string& url, int bannerId) override;

    // --- the data layer's answers ------------------------------------------------------
    void handleUpdatesRetrieved(const qf::Notification& notification);
    void handleLoadMoreUpdatesRetrieved(const qf::Notification& notification);
    void commonHandleUpdatesRetrieved(const qf::Notification& notification, bool isUpdateFeeds);
    void handleInvitesRetrieved(const qf::Notification& notification);
    void handleNewsBannerRetrieved(const qf::Notification& notification);
    void handleAcceptedFriendRequest(const qf::Notification& notification);
    void handleDeclinedFriendRequest(const qf::Notification& notification);
    void handleDeleteStoryRequest(const qf::Notification& notification);
    void handleUserReported(const qf::Notification& notification);
    void handleUserBlocked(const qf::Notification& notification);

    // --- banner and layout -------------------------------------------------------------
    void showFeedBanner(const Banner& banner);
    void closeFeedBanner();
    void setFeedBannerFrame();
    void resetFrames();
    void resetViews();
    void updateAvatars();
    void removeDataManagerObservers();

    // --- state, for the overlay and its tests --------------------------------------------
    // 0 the updates tab, 1 the invites tab.
    int mFeedTab = 0;
    // These getters return references to the live members, not snapshots. Copy the list if it must
    // survive the next answer from the data layer.
    const UpdatesList& getMUpdatesList() const { return mUpdatesList; }
    const FeedList& getMInvitesList() const { return mInvitesList; }
    const std::optional<qf::ui::IndexPath>& getMCurrSelRow() const { return mCurrSelRow; }
    bool getMNetworkOpInProgress() const { return mNetworkOpInProgress; }
    bool getMMustResetInvitesBadgeCount() const { return mMustResetInvitesBadgeCount; }
    const std::shared_ptr<qf::ui::Timer>& getMReloadAvatarsTimer() const { return mReloadAvatarsTimer; }
    const std::shared_ptr<KOTAN_FeedBannerViewController>& getMFeedBanner() const { return mFeedBanner; }
    float getMainTableViewHeight() const { return mainTableViewHeight; }

private:
    // The record at a row of the current tab's list (invites in tab 1, else
    // updates); null past its end.
    const KOTAN_NewsFeed* currentRecordAt(int row) const;
    // The record at a row of a list; null past its end.
    template <class List>
    static const KOTAN_NewsFeed* recordAt(const std::optional<List>& list, int row)
    {
        // An unset list, a negative row and a row at or past the size all give null. With 20
        // records, row 19 is the last one found and row 20 gives null. The size is cast to int so
        // that the comparison stays signed.
        if (!list || row < 0 || row >= static_cast<int>(list->size()))
            return nullptr;
        // The pointer leads into the list itself and the caller does not own it. Use it before
        // anything replaces or changes the list, and copy out what is needed later.
        return &(*list)[static_cast<size_t>(row)];
    }
    // The story of an updates row when it has the feed type the cell shows.
    const KOTAN_NewsFeed* storyAt(const qf::ui::IndexPath& path, int feedType) const;
    // The feed type travels with the path so that the story can be matched against the kind of
    // cell that was pressed, as storyAt does.
    void storyProfile(const qf::ui::IndexPath& path, int feedType);
    void storyLaunch(const qf::ui::IndexPath& path, int feedType);
    void storyChallenge(const qf::ui::IndexPath& path, int feedType);
    void storyOpenLink(const qf::ui::IndexPath& path, int feedType, const char* word);
    int gameActionState(const KOTAN_NewsFeed& story);
    void friendRequestAction(const qf::ui::IndexPath& path, bool accept);
    void handleFriendRequestAnswer(const qf::Notification& notification, const char* key, const std::string& name);
    void handleReportOrBlock(const qf::Notification& notification, const char* key, const std::string& name);
    // The handler is a member function of this class taking the notification by reference, which
    // lets one routine register them all by name.
    void observe(const std::string& name, void (KOTAN_NewsViewController::*handler)(const qf::Notification&));
    void stopObserving(const std::string& name);
    void showLoadingPopup(const char* keyName);
    // Compares the row number and leaves the section out. With nothing selected the answer is
    // false for any row.
    bool isExpandedRow(int row) const { return mCurrSelRow && mCurrSelRow->row == row; }

    // An unset list is a different state from an empty one: the first means that no list is held,
    // the second that the list has no stories. recordAt gives null for both, so code that cares
    // must test the optional itself.
    UpdatesList mUpdatesList;
    FeedList mInvitesList;
    // Empty while no row is expanded. It is a position and not a tie to a record, so it can point
    // at another record, or past the end, once the list under it changes.
    std::optional<qf::ui::IndexPath> mCurrSelRow;
    std::optional<qf::ui::IndexPath> mPrevSelRow;
    std::shared_ptr<KOTAN_FeedBannerViewController> mFeedBanner;
    float mainTableViewHeight = 0.0f;
    int currRow = 0;
    bool mNetworkOpInProgress = false;
    bool mMustResetInvitesBadgeCount = false;
    bool mNewsViewVisible = true;
    std::shared_ptr<qf::ui::Timer> mReloadAvatarsTimer;
    // Starts false, so no load-more row is announced until something sets the flag.
    bool mMustShowLoadMoreButton = false;
    // Made once with the controller and kept as a member, so a row can refer to it for as long as
    // the controller lives.
    KOTAN_NewsFeed mLoadMoreFeed = KOTAN_NewsFeed::loadMorePlaceholder();
    // Registration tokens by notification name. The map has room for one token per name, so two
    // handlers for the same name cannot both be tracked here.
    std::map<std::string, qf::NotificationCenter::Token> mObservers;
};

} // namespace zorb
