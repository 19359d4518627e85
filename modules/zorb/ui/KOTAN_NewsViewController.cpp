/*
 * Runs a two-tab table screen: news stories on tab 0, invitations and challenges on tab 1. A load
 * registers a handler for a named notification, then asks the data layer; the handler updates the
 * tab's list, the table and the badge number. Cells carry their index path and report taps by it,
 * so an action looks its record up again before it calls KOTAN_NewsSdk or the data layer.
 * Accepting, declining, ignoring, reporting and blocking share one in-progress flag. Layout
 * derives the table's height from mainTableViewHeight, less the floating banner's share.
 */
#include "zorb/ui/KOTAN_NewsViewController.h"

#include "zorb/core/BannerArchive.h"
#include "zorb/core/ContentRecords.h"
#include "zorb/overlay/KOTANUIRootControllerDelegate.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/overlay/KOTAN_Utilities.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/ui/KOTAN_CommonUserCell.h"
#include "zorb/ui/KOTAN_CounterView.h"
#include "zorb/ui/KOTAN_FriendsBlankCell.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_LoadMoreView.h"
#include "zorb/ui/KOTAN_NewsFeedCell.h"
#include "zorb/ui/KOTAN_NewsFeedSuperCell.h"
#include "zorb/ui/KOTAN_NewsSdk.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_TwoBtnUserDescriptionCell.h"
#include "zorb/ui/KOTAN_UpdateTableHeaderView.h"
#include "zorb/wire/ContentRecordArchive.h"

#include "qf/LogBuffer.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <cctype>
#include <charconv>

namespace zorb {

namespace {

// These names are also the keys of mObservers, so a handler must stop observing under the same
// name it was registered with.
constexpr const char* kUpdatesRetrieved = "DM_NEWS_UPDATES_DATA_RETRIEVED";
constexpr const char* kBannerRetrieved = "DM_BANNER_RETRIEVED";
constexpr const char* kInvitesRetrieved = "DM_NEWS_INVITES_DATA_RETRIEVED";
constexpr const char* kAcceptFriendFetched = "DM_ACCEPT_FRIEND_FETCHED";
constexpr const char* kRejectFriendFetched = "DM_REJECT_FRIEND_FETCHED";
constexpr const char* kStoryDeleted = "DM_NEWS_STORY_DELETED";
constexpr const char* kUserBlocked = "DM_USER_BLOCKED";
constexpr const char* kUserReported = "DM_USER_REPORTED";

// Telemetry.
constexpr int kEventStoryAction = 80047;
constexpr int kEventMoreGames = 30001;
constexpr int kEventBanner = 80048;
constexpr int kEventFriendAccepted = 80045;
// Key types tell LogEvent what the value next to them is; a key type of 0 goes with an empty
// value.
constexpr int kKeyText = 15;
constexpr int kKeyProductId = 12;
constexpr int kKeyBannerId = 17;

// What the friendship and ownership flags answer for yes.
constexpr int kYes = SocialFlagYes;

qf::log::LogBuffer s_NewsLog("zorb", nullptr, true, false);

// A sell or product id as the records carry it, 0 for text that is none.
int NewsIdOf(const std::string& text)
{
    // Reads the leading digits only: "12ab" gives 12. Empty text, a leading space or plus sign,
    // and a number too large for int all fail and give 0, so callers cannot tell a bad id from a
    // real 0.
    int id = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (std::from_chars(begin, end, id).ec != std::errc())
        return 0;
    return id;
}

const Value* NewsAnswerOf(const qf::Notification& notification, const char* key)
{
    // The pointer form of any_cast gives null instead of throwing when the notification carries
    // something other than a Value. The result points into the notification and must not outlive
    // it.
    const Value* info = std::any_cast<Value>(&notification.userInfo);
    return info ? info->Find(key) : nullptr;
}

// The data layer writes an action's outcome as the text "1" or "0"; a flag
// or a number reads as itself. Anything else, absent included, is false.
bool NewsAnswerIsTrue(const qf::Notification& notification, const char* key)
{
    const Value* answer = NewsAnswerOf(notification, key);
    if (!answer)
        return false;
    if (answer->GetKind() == Value::Kind::Bool)
        return answer->AsBool();
    if (answer->IsNumber())
        return answer->AsNumber() != 0.0;
    if (!answer->IsText())
        return false;
    // The first character that is not a space decides: " 1" and "true" are true, "0" and "no" are
    // false, and so is "01". Text that is empty or all spaces falls through to false.
    for (unsigned char c : answer->AsText()) {
        if (std::isspace(c))
            continue;
        return (c >= '1' && c <= '9') || c == 'y' || c == 'Y' || c == 't' || c == 'T';
    }
    return false;
}

std::vector<KOTAN_NewsFeed> NewsFeedsOf(const Value* list)
{
    // A missing or malformed answer gives an empty list, the same as a server that had nothing,
    // and entries that are not dictionaries are skipped. Callers therefore cannot tell a failed
    // fetch from an empty one.
    std::vector<KOTAN_NewsFeed> feeds;
    if (list && list->IsArray())
        for (const Value& entry : list->Elements())
            if (entry.IsDictionary())
                feeds.push_back(KOTAN_NewsFeed::fromValue(entry));
    return feeds;
}

KOTAN_DataManager& NewsData() { return *KOTAN_DataManager::getSharedInstance(); }
KOTAN_PopupMessageManager& NewsPopups() { return *KOTAN_PopupMessageManager::getSharedInstance(); }

std::string NewsReplaced(std::string text, const std::string& placeholder, const std::string& value)
{
    // The search goes on behind the inserted value, so a value that itself holds the placeholder
    // is not expanded again and the loop ends. The placeholder must not be empty, as find would
    // match it at every position without end.
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

// A cell of `Cell` for `identifier`: a reused one (true) or a new one.
template <class Cell>
std::pair<std::shared_ptr<Cell>, bool> NewsReuse(qf::ui::TableView& table, const std::string& identifier)
{
    // The cast gives null both when the table has no spare cell and when the spare one is of
    // another class; either way a new cell is made. That one may be null too, which is why the
    // callers test the cell before using it.
    auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (cell) {
        cell->viewWillAppear(false);
        return {cell, true};
    }
    return {KOTAN_TableViewCell::createCell<Cell>(), false};
}

} // namespace

// --- the floating banner ------------------------------------------------------------------

void KOTAN_FeedBannerViewController::loadView()
{
    // Builds the view from the layout source: its root view is moved to the origin, and the image
    // view and the button are put over it in a fresh container. The container takes the size the
    // layout reports, which need not be the kWidth by kHeight asked for.
    const KOTAN_LayoutSource source(getNibName(), qf::ui::Size{kWidth, kHeight});
    const qf::ui::Size size = source.view()->frame().size;
    auto view = std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, size.width, size.height));
    source.view()->setFrame(qf::ui::MakeRect(0, 0, size.width, size.height));
    view->addSubview(source.view());
    m_BannerImgView = std::make_shared<qf::ui::ImageView>(
        source.frame("mBannerImgView", qf::ui::MakeRect(0, 0, size.width, size.height)));
    m_BannerBtnView = std::make_shared<qf::ui::Button>(
        source.frame("mBannerBtnView", qf::ui::MakeRect(0, 0, size.width, size.height)));
    // The action holds a bare pointer to this controller, so the button must not be pressed after
    // the controller is gone.
    m_BannerBtnView->addAction([this](qf::ui::Button&) { bannerClicked(); });
    view->addSubview(m_BannerImgView);
    view->addSubview(m_BannerBtnView);
    setView(view);
}

void KOTAN_FeedBannerViewController::setImage(const std::shared_ptr<qf::ui::Image>& image)
{
    // Called for its effect: m_BannerImgView is created in loadView, so the view has to be loaded
    // before an image can be set.
    view();
    m_BannerImgView->setImage(image);
}

void KOTAN_FeedBannerViewController::bannerClicked()
{
    if (mDelegate)
        mDelegate->bannerSelectedWithUrl(mBannerUrl, mBannerId);
}

// --- the screen ---------------------------------------------------------------------------

KOTAN_NewsViewController::KOTAN_NewsViewController() = default;

KOTAN_NewsViewController::~KOTAN_NewsViewController()
{
    // Each registered handler captures this screen's bare pointer, so all of them must be gone
    // before the object is. The banner's is stopped by itself because removeDataManagerObservers
    // leaves it registered.
    removeDataManagerObservers();
    stopObserving(kBannerRetrieved);
    // A timer still waiting would call a screen that is gone.
    if (mReloadAvatarsTimer)
        mReloadAvatarsTimer->invalidate();
    // The banner's view was added to the root controller's view, not to this screen's, so it would
    // stay visible if it were not taken off here. Testing isViewLoaded first avoids building a
    // view just to remove it.
    if (mFeedBanner && mFeedBanner->isViewLoaded())
        mFeedBanner->view()->removeFromSuperview();
    if (isViewLoaded() && mUpdateHeaderView())
        mUpdateHeaderView()->removeFromSuperview();
}

void KOTAN_NewsViewController::viewDidLoad()
{
    KOTAN_TabsAndTableViewController::viewDidLoad();
    // Without a root controller the screen behaves as in mode 0.
    const int mode = mRootControllerDelegate ? mRootControllerDelegate->getKOTANUIMode() : 0;
    if (mode == 1 || (mode == 3 && KOTAN_UniversalUtilities::sharedInstance()->isLandscape())) {
        qf::ui::Rect frame = mContentView()->frame();
        frame.size.height -= 58.0f;
        mContentView()->setFrame(frame);
    }
    // The full height of the table, without a banner. Banner placement subtracts from this value
    // and not from the table's current height, so it must be updated whenever the layout changes.
    mainTableViewHeight = mMainTableView()->frame().size.height;
    setEditBackTabState(0);
    setRightTabNumber(0);
    mMustResetInvitesBadgeCount = false;
    mNewsViewVisible = true;
    mNetworkOpInProgress = false;
    mReloadAvatarsTimer.reset();
    mMustShowLoadMoreButton = false;
    // One shared record that commonHandleUpdatesRetrieved appends after the last story; its feed
    // type is how the rest of the code recognises it.
    mLoadMoreFeed = KOTAN_NewsFeed::loadMorePlaceholder();
}

void KOTAN_NewsViewController::viewWillAppear(bool animated)
{
    KOTAN_TabsAndTableViewController::viewWillAppear(animated);
    resetFrames();
}

void KOTAN_NewsViewController::viewDidUnload()
{
    // Stopped before it is let go of: the run loop keeps a scheduled timer
    // alive, and it would call this screen after its view (or the screen
    // itself) is gone.
    if (mReloadAvatarsTimer)
        mReloadAvatarsTimer->invalidate();
    mReloadAvatarsTimer.reset();
}

std::string KOTAN_NewsViewController::getNavTitle() { return KOTAN_TextOf("KOTAN_CAT_NEWS_STR"); }
std::string KOTAN_NewsViewController::getLeftTabName() { return KOTAN_TextOf("KOTAN_NEWS_UPDATES_STR"); }
std::string KOTAN_NewsViewController::getRightTabName() { return KOTAN_TextOf("KOTAN_NEWS_INVITES_STR"); }

void KOTAN_NewsViewController::setRightTabNumber(int number)
{
    // The number is kept even when there is no view to show it on; the base class is only told
    // once the view is loaded.
    mRightTabNumber = number;
    if (isViewLoaded())
        KOTAN_TabsAndTableViewController::setRightTabNumber(number);
}

void KOTAN_NewsViewController::openingView()
{
    view();
    mMustResetInvitesBadgeCount = false;
    mNewsViewVisible = true;
    setRightTabNumber(NewsData().fetchNewsInvitesBadgeCount());
    mRightCounter()->hilightNumberCounter(false);
    // This has to run before reloadData below, which clears mCurrSelRow. With the placeholder in
    // the list, a selection in one of the last three rows sends the table to the top: of 21 rows,
    // row 18 gives 21 - 18 = 3 and scrolls, row 17 gives 4 and does not.
    if (mUpdatesList && !mUpdatesList->empty() && mCurrSelRow) {
        bool holdsPlaceholder = false;
        for (const KOTAN_NewsFeed& feed : *mUpdatesList)
            holdsPlaceholder = holdsPlaceholder || feed.mFeedType == KOTAN_NewsFeed::kFeedTypeLoadMore;
        if (holdsPlaceholder && static_cast<int>(mUpdatesList->size()) - mCurrSelRow->row <= 3) {
            mReloadingTable = false;
            mMainTableView()->setContentOffset(qf::ui::Point{0, 0}, false);
        }
    }
    // closingView takes the banner off the root view but keeps its controller, so it can be put
    // back here. The table is reloaded before the banner is placed because reloadData can change
    // mainTableViewHeight through resetViews, and the placement reads it.
    if (mFeedBanner && mFeedTab == 0) {
        if (mRootControllerDelegate)
            mRootControllerDelegate->addSubview(mFeedBanner->view());
        reloadData();
        setFeedBannerFrame();
    }
    // closingView drops the observers, so the answer to a refresh begun before it no longer
    // reaches this screen; a header still in its loading state is ended by hand.
    if (mUpdateHeaderView()->getStatus() == KOTAN_UpdateTableHeaderView::kLoading)
        dataSourceDidFinishLoadingNewDataUpdateFeeds(false);
    resetViews();
}

void KOTAN_NewsViewController::closingView()
{
    // Only the view is removed. mFeedBanner stays set so that openingView can show the same banner
    // again.
    if (mFeedBanner && mFeedBanner->isViewLoaded())
        mFeedBanner->view()->removeFromSuperview();
    KOTAN_TabsAndTableViewController::closingView();
    NewsPopups().closePopupMessage();
    removeDataManagerObservers();
    if (mRootControllerDelegate)
        mRootControllerDelegate->resizeView(0);
    // From here on showFeedBanner refuses a banner whose answer arrives late.
    mNewsViewVisible = false;
    // The count is reset before it is read for the tab, so that a visit to the invitations tab
    // shows in the number.
    checkResetInvitesBadgeCount();
    setRightTabNumber(NewsData().fetchNewsInvitesBadgeCount());
    if (isViewLoaded())
        mRightCounter()->hilightNumberCounter(false);
}

void KOTAN_NewsViewController::resumingView()
{
    // Unlike the tab buttons, this keeps the loaded stories on screen while a refresh is under
    // way, so the answer is merged into them.
    if (mUpdatesList && !mUpdatesList->empty()) {
        mReloadingTable = false;
        mMainTableView()->setContentOffset(qf::ui::Point{0, 0}, false);
    }
    reloadData();
    reloadTableViewDataSource(true);
}

void KOTAN_NewsViewController::orientationChanged()
{
    KOTAN_TabsAndTableViewController::orientationChanged();
    resetFrames();
}

void KOTAN_NewsViewController::reloadData()
{
    // The open row is folded but remembered: resetFrames may make mPrevSelRow the selection again.
    // Both are updated even without a loaded view. A second call in a row forgets the row, since
    // it then copies an empty selection.
    mPrevSelRow = mCurrSelRow;
    mCurrSelRow.reset();
    if (!isViewLoaded())
        return;
    mMainTableView()->reloadData();
    resetViews();
}

void KOTAN_NewsViewController::setButtonInteractionState(bool enabled)
{
    if (mFeedTab == 0 && mFeedBanner && mFeedBanner->isViewLoaded())
        mFeedBanner->view()->setUserInteractionEnabled(enabled);
}

void KOTAN_NewsViewController::checkResetInvitesBadgeCount()
{
    // rightTabPressed only raises the flag. The reset itself waits until the user leaves the tab
    // or the screen, so the badge stays while the invitations are being looked at, and it happens
    // once per visit.
    if (!mMustResetInvitesBadgeCount)
        return;
    NewsData().resetNewsInvitesBadgeCount();
    if (mRootControllerDelegate)
        mRootControllerDelegate->updateNewsBadgeCounter();
    mMustResetInvitesBadgeCount = false;
}

int KOTAN_NewsViewController::getFeedsCount()
{
    // Counts records, not table rows: an empty invitations list is 0 here, while the table shows
    // one row for it.
    if (mFeedTab == 1)
        return mInvitesList ? static_cast<int>(mInvitesList->size()) : 0;
    return mUpdatesList ? static_cast<int>(mUpdatesList->size()) : 0;
}

void KOTAN_NewsViewController::scrollTableToTop()
{
    if (getFeedsCount() > 0 && isViewLoaded())
        mMainTableView()->setContentOffset(qf::ui::Point{0, 0}, false);
}

// --- tabs ------------------------------------------------------------------------------------

void KOTAN_NewsViewController::leftTabPressed(qf::ui::Button* sender)
{
    view();
    KOTAN_TabsAndTableViewController::leftTabPressed(sender);
    // The tab index is set before anything is reloaded, as both the table callbacks and
    // reloadTableViewDataSource choose their list by it.
    mFeedTab = 0;
    checkResetInvitesBadgeCount();
    setRightTabNumber(NewsData().fetchNewsInvitesBadgeCount());
    mRightCounter()->hilightNumberCounter(false);
    // Dropping the list, rather than emptying it, makes the next answer count as a first page: it
    // then replaces everything and decides anew whether more can be loaded. The data layer's page
    // number must go back with it, or the first answer would not be the first page.
    mUpdatesList.reset();
    NewsData().resetNewsfeedsCurrentPage();
    mMustShowLoadMoreButton = false;
    reloadData();
    reloadTableViewDataSource(true);
    mUpdateHeaderView()->setMLastUpdateDate(KOTAN_UpdateTableHeaderView::now());
}

void KOTAN_NewsViewController::rightTabPressed(qf::ui::Button* sender)
{
    view();
    KOTAN_TabsAndTableViewController::rightTabPressed(sender);
    // Must be tested while mFeedTab still names the tab being left. The banner had taken its share
    // of the table's height, and closeFeedBanner does not give that back.
    if (mFeedTab == 0 && mFeedBanner) {
        qf::ui::Rect frame = mMainTableView()->frame();
        frame.size.height = mainTableViewHeight;
        mMainTableView()->setFrame(frame);
    }
    mFeedTab = 1;
    mMustResetInvitesBadgeCount = true;
    closeFeedBanner();
    mRightCounter()->hilightNumberCounter(true);
    // With no list the table has no rows until the answer comes, instead of showing the row for an
    // empty list. The answer handlers also call this method with a null sender, as a way to start
    // the tab afresh.
    mInvitesList.reset();
    mMustShowLoadMoreButton = false;
    reloadData();
    reloadTableViewDataSource(true);
    mUpdateHeaderView()->setMLastUpdateDate(KOTAN_UpdateTableHeaderView::now());
}

// --- loading ---------------------------------------------------------------------------------

void KOTAN_NewsViewController::observe(const std::string& name,
                                       void (KOTAN_NewsViewController::*handler)(const qf::Notification&))
{
    // One handler per name: registering again replaces the earlier one. Refresh and load-more both
    // wait for kUpdatesRetrieved, so the request made last decides which handler gets the answer.
    stopObserving(name);
    mObservers[name] = qf::NotificationCenter::defaultCenter().addObserver(
        name, [this, handler](const qf::Notification& notification) { (this->*handler)(notification); });
}

void KOTAN_NewsViewController::stopObserving(const std::string& name)
{
    auto found = mObservers.find(name);
    // Stopping a name that is not observed does nothing, so callers need not keep track of what is
    // registered.
    if (found == mObservers.end())
        return;
    qf::NotificationCenter::defaultCenter().removeObserver(found->second);
    mObservers.erase(found);
}

void KOTAN_NewsViewController::removeDataManagerObservers()
{
    // The banner's answer stays awaited: a banner that arrives while the
    // screen is closed is simply not shown.
    for (const char* name : {kUpdatesRetrieved, kInvitesRetrieved, kAcceptFriendFetched, kRejectFriendFetched,
                             kStoryDeleted, kUserBlocked, kUserReported})
        stopObserving(name);
}

void KOTAN_NewsViewController::showLoadingPopup(const char* keyName)
{
    // This screen is handed over with the message, and resultsLoadingCancelled is where it undoes
    // a load that is given up.
    NewsPopups().showPopupLoadingMessage(KOTAN_TextOf(keyName), this);
}

void KOTAN_NewsViewController::reloadTableViewDataSource(bool showLoading)
{
    if (showLoading)
        showLoadingPopup("KOTAN_PROFILE_SETTINGS_LOADING_STR");
    // In both branches the handler is registered before the fetch starts, so that an answer posted
    // at once, from within the call, is not missed.
    if (mFeedTab == 1) {
        // The received invitations' cache is emptied before the new batch is asked for, so old
        // entries do not mix with the answer.
        GetKOTANNewsSdk().ClearReceivedInvites();
        observe(kInvitesRetrieved, &KOTAN_NewsViewController::handleInvitesRetrieved);
        NewsData().fetchNewsInvitesBatch(false);
    } else {
        observe(kUpdatesRetrieved, &KOTAN_NewsViewController::handleUpdatesRetrieved);
        NewsData().fetchNewsUpdatesBatch();
    }
}

void KOTAN_NewsViewController::loadMore()
{
    // No popup is shown here; the stories stay in view and the placeholder row stands for the
    // wait.
    observe(kUpdatesRetrieved, &KOTAN_NewsViewController::handleLoadMoreUpdatesRetrieved);
    NewsData().loadMoreNewsUpdates();
}

void KOTAN_NewsViewController::handleUpdatesRetrieved(const qf::Notification& notification)
{
    // The banner is asked for after each refresh, once the stories are in place, and not after a
    // further page. Its answer arrives by its own notification.
    commonHandleUpdatesRetrieved(notification, true);
    observe(kBannerRetrieved, &KOTAN_NewsViewController::handleNewsBannerRetrieved);
    NewsData().fetchBanner(kNewsBannerType);
}

void KOTAN_NewsViewController::handleLoadMoreUpdatesRetrieved(const qf::Notification& notification)
{
    commonHandleUpdatesRetrieved(notification, false);
}

void KOTAN_NewsViewController::commonHandleUpdatesRetrieved(const qf::Notification& notification, bool isUpdateFeeds)
{
    synchingDone(nullptr, isUpdateFeeds);
    NewsPopups().closePopupMessage();
    std::vector<KOTAN_NewsFeed> page = NewsFeedsOf(NewsAnswerOf(notification, "fetchNewsUpdates"));
    // A full page is taken as a sign that more stories may follow; a shorter one is taken as the
    // last.
    const bool fullPage = static_cast<int>(page.size()) >= kPageSize;
    if (!mUpdatesList) {
        mUpdatesList.emplace(std::move(page));
        mMustShowLoadMoreButton = fullPage;
    } else {
        KOTAN_NewsStoryList& list = *mUpdatesList;
        // The placeholder must leave before stories are compared or added, or it would end up
        // between two pages. It is put back below if it is still wanted. A refresh bringing N to
        // [A, B, more] goes through [A, B] and [N, A, B] to [N, A, B, more].
        if (!list.empty() && list.back().mFeedType == KOTAN_NewsFeed::kFeedTypeLoadMore)
            list.pop_back();
        if (page.empty()) {
            mMustShowLoadMoreButton = false;
        } else if (list.empty() ||
                   !GetKOTANNewsSdk().IsFeedEqualToFirstInCache(isUpdateFeeds ? list.front().mNewsFeedId
                                                                             : page.front().mNewsFeedId)) {
            // A refresh adds at the top and says nothing about the end of the list, so it leaves
            // mMustShowLoadMoreButton as it was; only an appended page decides that again.
            if (isUpdateFeeds) {
                list.mergeRefresh(std::move(page));
            } else {
                list.appendPage(std::move(page));
                mMustShowLoadMoreButton = fullPage;
            }
        }
    }
    // The list exists on each path that leads here, so it can be used without a test.
    if (mMustShowLoadMoreButton)
        mUpdatesList->push_back(mLoadMoreFeed);
    setRightTabNumber(NewsData().fetchNewsInvitesBadgeCount());
    if (isViewLoaded())
        mRightCounter()->hilightNumberCounter(mFeedTab == 1);
    reloadData();
    stopObserving(kUpdatesRetrieved);
}

void KOTAN_NewsViewController::handleInvitesRetrieved(const qf::Notification& notification)
{
    synchingDone(nullptr);
    std::vector<KOTAN_NewsFeed> invites = NewsFeedsOf(NewsAnswerOf(notification, "fetchReceivedInvites"));
    // Read before the loop, because the deletions below go through the same data layer; the count
    // is corrected once, after the loop.
    const int challenges = NewsData().getChallengesBadgeCount();
    int dropped = 0;
    KOTAN_NewsSdk& sdk = GetKOTANNewsSdk();
    const std::optional<SocialUser> current = sdk.CurrentUser();
    for (KOTAN_NewsFeed& challenge : NewsFeedsOf(NewsAnswerOf(notification, "fetchNewsChallenges"))) {
        // A challenge stays only if its sender is a known friend, and if it is not both impossible
        // to take up and for a game the user already owns. One that cannot be taken up but whose
        // game is not owned is kept.
        const std::optional<SocialUser> sender = sdk.UserImmediate(challenge.mConfluoId);
        const bool fromStranger = !sender || sender->is_friend != kYes;
        const bool ownedAndNotChallengeable =
            !challenge.mChallengeable && current && current->ownsSellId(NewsIdOf(challenge.mSellId)) == kYes;
        if (fromStranger || ownedAndNotChallengeable) {
            // One without an id cannot be deleted on the server; it is still
            // not shown and not counted.
            if (!challenge.mNewsFeedId.empty())
                NewsData().deleteStory(challenge.mNewsFeedId);
            ++dropped;
            continue;
        }
        // Kept challenges follow the invitations, whatever their dates.
        invites.push_back(std::move(challenge));
    }
    mInvitesList = std::move(invites);
    // With 5 challenges counted and 2 dropped the new count is 3; the lower bound keeps it from
    // going below zero when the count was behind the list. The tab number is read afterwards so
    // that it can reflect the correction.
    NewsData().setChallengesBadgeCount(std::max(0, challenges - dropped));
    setRightTabNumber(NewsData().fetchNewsInvitesBadgeCount());
    if (isViewLoaded())
        mRightCounter()->hilightNumberCounter(true);
    reloadData();
    NewsPopups().closePopupMessage();
    if (mRootControllerDelegate)
        mRootControllerDelegate->updateNewsBadgeCounter();
    stopObserving(kInvitesRetrieved);
}

// --- the table -----------------------------------------------------------------------------

const KOTAN_NewsFeed* KOTAN_NewsViewController::currentRecordAt(int row) const
{
    // Looks in the list of the visible tab. Callers treat null as nothing to do, since a row may
    // have gone by the time its cell reports a tap.
    return mFeedTab == 1 ? recordAt(mInvitesList, row) : recordAt(mUpdatesList, row);
}

int KOTAN_NewsViewController::tableViewNumberOfRowsInSection(qf::ui::TableView&, int)
{
    if (mFeedTab == 0)
        return mUpdatesList ? static_cast<int>(mUpdatesList->size()) : 0;
    if (mFeedTab == 1) {
        if (!mInvitesList)
            return 0;
        // No list means the answer is still awaited and gives no rows; an empty list gives one
        // row, which is filled by the cell that says there are no invitations.
        return mInvitesList->empty() ? 1 : static_cast<int>(mInvitesList->size());
    }
    return 0;
}

int KOTAN_NewsViewController::gameActionState(const KOTAN_NewsFeed& story)
{
    // Translates the data layer's action type into the button state of the story cells. The two
    // numberings swap 1 and 2, agree on 3 and 4, and anything else becomes 0.
    switch (NewsData().getGameActionType(NewsIdOf(story.mSellId), NewsIdOf(story.mProductId), 2)) {
    case 2: return 1;
    case 1: return 2;
    case 3: return 3;
    case 4: return 4;
    default: return 0;
    }
}

std::shared_ptr<qf::ui::TableViewCell> KOTAN_NewsViewController::tableViewCellForRowAtIndexPath(
    qf::ui::TableView& table, qf::ui::IndexPath path)
{
    KOTAN_NewsSdk& sdk = GetKOTANNewsSdk();
    // A reused cell still carries the path of its former row, so the path and delegate are set on
    // each use. Without that a tap would act on another record.
    auto stamp = [this, &path](KOTAN_TableViewCell& cell) {
        cell.setMIndexPath(path);
        cell.setMDelegate(this);
    };
    // The fetched avatar wins over the picture link in the story. With neither, no value is
    // returned and the caller leaves the icon alone.
    auto iconOf = [](const std::optional<SocialUser>& user, const KOTAN_NewsFeed& feed) -> std::optional<std::string> {
        if (user && user->isAvatarFetched)
            return user->avatar.imageUrl;
        if (!feed.mPictureLink.empty())
            return feed.mPictureLink;
        return std::nullopt;
    };
    const bool expanded = isExpandedRow(path.row);

    // Handled before the record is looked up: row 0 of an empty list has no record, and the test
    // below would return no cell at all.
    if (mFeedTab == 1 && mInvitesList && mInvitesList->empty()) {
        auto [cell, reused] = NewsReuse<KOTAN_FriendsBlankCell>(table, KOTAN_FriendsBlankCell::getNibName());
        if (!cell)
            return nullptr;
        cell->hideGoButton();
        cell->mNameLblView()->setHidden(true);
        cell->mNameLongLblView()->setHidden(false);
        cell->mNameLongLblView()->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_NEWS_NO_INVITES_STR")));
        cell->mDescriptionLblView()->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_NEWS_NO_INVITES_DESCRIPTION_STR")));
        cell->mImageView()->setImage(qf::ui::Image::imageNamed("no_invites_icon.png"));
        cell->setMDelegate(this);
        return cell;
    }
    const KOTAN_NewsFeed* feed = currentRecordAt(path.row);
    if (!feed)
        return nullptr;
    const std::optional<SocialUser> user = sdk.UserImmediate(feed->mConfluoId);
    const std::string userName = user ? user->getDisplayname() : std::string();

    if (mFeedTab == 1) {
        if (feed->mFeedType == KOTAN_NewsFeed::kFeedTypeChallenge && expanded) {
            auto [cell, reused] =
                NewsReuse<KOTAN_FriendChallengeAcceptCell>(table, KOTAN_FriendChallengeAcceptCell::getNibName());
            if (!cell)
                return nullptr;
            cell->setUserName(userName);
            cell->setMessage(feed->mCreatedTime);
            const int sellId = NewsIdOf(feed->mSellId);
            const std::optional<SocialUser> current = sdk.CurrentUser();
            const bool owned = current && current->ownsSellId(sellId) == kYes;
            // Offered only when the user neither owns the game nor is running it now.
            cell->showGetIt(!owned && !sdk.IsCurrentApp(sellId, NewsIdOf(feed->mProductId)));
            stamp(*cell);
            return cell;
        }
        if (feed->mFeedType == KOTAN_NewsFeed::kFeedTypeFriendRequest && expanded) {
            auto [cell, reused] = NewsReuse<KOTAN_FriendReqAcceptCell>(table, KOTAN_FriendReqAcceptCell::getNibName());
            if (!cell)
                return nullptr;
            cell->setUserName(feed->mUserName);
            cell->setMessage(KOTAN_TextOf("KOTAN_NEWS_FRIEND_REQUEST_STR"));
            stamp(*cell);
            return cell;
        }
        if (feed->mFeedType == KOTAN_NewsFeed::kFeedTypeFriendRequest) {
            auto [cell, reused] = NewsReuse<KOTAN_FriendRequestCell>(table, KOTAN_FriendRequestCell::getNibName());
            if (!cell)
                return nullptr;
            cell->setName(feed->mUserName);
            cell->setDesc(feed->mMessage);
            // The requester is looked up by the request's nodus id, not by the confluo id used for
            // the general lookup above, and the name shown comes from the request itself, so the
            // row works for a user who is not cached.
            const std::optional<SocialUser> requester = NewsData().getUserImmediateByNodusId(feed->mNodusId);
            if (requester && requester->isAvatarFetched) {
                cell->setIconUrl(requester->avatar.imageUrl);
            } else if (!feed->mPictureLink.empty()) {
                cell->setIconUrl(feed->mPictureLink);
            } else {
                s_NewsLog.GetStream() << "No avatar loaded, setting to default and creating timer to reload after "
                                         "RELOAD_AVATARS_TIME_INTERVAL="
                                      << static_cast<int>(kReloadAvatarsTimeInterval) << " seconds\n";
                cell->setIconDefault();
                // One shared retry for every row still without its picture.
                if (!mReloadAvatarsTimer)
                    mReloadAvatarsTimer = qf::ui::Timer::scheduledTimer(kReloadAvatarsTimeInterval, false,
                                                                        [this](qf::ui::Timer&) { updateAvatars(); });
            }
            cell->setTime(feed->mCreatedTime);
            stamp(*cell);
            return cell;
        }
        // What is left on this tab is a folded challenge or a record of another type, shown as a
        // plain story with a button for more.
        auto [cell, reused] = NewsReuse<KOTAN_NewsFeedCell>(table, "CellNewsFeed");
        if (!cell)
            return nullptr;
        cell->setName(userName);
        cell->setDesc(feed->mMessage);
        if (std::optional<std::string> icon = iconOf(user, *feed))
            cell->setIconUrl(*icon);
        cell->setTime(feed->mCreatedTime);
        cell->setMoreButton(true);
        stamp(*cell);
        return cell;
    }

    switch (feed->mFeedType) {
    case KOTAN_NewsFeed::kFeedTypeLoadMore: {
        auto reused = std::dynamic_pointer_cast<KOTAN_LoadMoreView>(table.dequeueReusableCellWithIdentifier(KOTAN_LoadMoreView::getNibName()));
        if (reused)
            return reused;
        // Set up only when it is new: a reused placeholder shows no data of its own, so it is
        // returned as it is, without path or delegate.
        auto cell = KOTAN_TableViewCell::createCell<KOTAN_LoadMoreView>();
        if (!cell)
            return nullptr;
        cell->initialize();
        cell->toggleActivityView(true);
        return cell;
    }
    case KOTAN_NewsFeed::kFeedTypePromotion: {
        auto [cell, reused] = NewsReuse<KOTAN_NewsFeedPromotionCell>(table, KOTAN_NewsFeedPromotionCell::getIBIdentifier());
        if (!cell)
            return nullptr;
        cell->setTitle(feed->mTitle);
        if (cell->mDescriptionLblView())
            cell->mDescriptionLblView()->setText(KOTAN_ShownText(feed->mMessage));
        if (!feed->mPictureLink.empty())
            cell->setIconUrl(feed->mPictureLink);
        cell->setButtonState(1);
        stamp(*cell);
        return cell;
    }
    default:
        break;
    }
    // The argument is never read; its type alone tells the lambda which cell class to build, so a
    // null pointer is enough. The three expanded story kinds differ only in that class.
    auto expandedStory = [&]<class Cell>(Cell*) -> std::shared_ptr<qf::ui::TableViewCell> {
        auto [cell, reused] = NewsReuse<Cell>(table, Cell::getIBIdentifier());
        if (!cell)
            return nullptr;
        cell->setTitle(userName);
        if (cell->mDescriptionLblView())
            cell->mDescriptionLblView()->setText(KOTAN_ShownText(feed->mCreatedTime));
        cell->setButtonState(gameActionState(*feed));
        stamp(*cell);
        return cell;
    };
    // The folded forms of these three kinds match none of the tests below and reach the plain cell
    // at the end.
    if (expanded && feed->mFeedType == KOTAN_NewsFeed::kFeedTypeAchievement)
        return expandedStory(static_cast<KOTAN_NewsFeedAchievementCell*>(nullptr));
    if (expanded && feed->mFeedType == KOTAN_NewsFeed::kFeedTypeScore)
        return expandedStory(static_cast<KOTAN_NewsFeedScoreCell*>(nullptr));
    if (expanded && feed->mFeedType == KOTAN_NewsFeed::kFeedTypeGameplay)
        return expandedStory(static_cast<KOTAN_NewsFeedGameplayCell*>(nullptr));
    if (feed->mFeedType == KOTAN_NewsFeed::kFeedTypeInfo || feed->mFeedType == KOTAN_NewsFeed::kFeedTypeUpdate) {
        auto [cell, reused] = NewsReuse<KOTAN_NewsFeedInfoCell>(table, KOTAN_NewsFeedInfoCell::getIBIdentifier());
        if (!cell)
            return nullptr;
        // These stories may come from a sender who is not a cached user; the story's own title
        // then stands in for the name.
        cell->setTitle(user ? userName : feed->mTitle);
        cell->setDescText(feed->mMessage);
        if (cell->mDateView())
            cell->mDateView()->setText(KOTAN_ShownText(feed->mCreatedTime));
        if (std::optional<std::string> icon = iconOf(user, *feed))
            cell->setIconUrl(*icon);
        stamp(*cell);
        return cell;
    }
    if (feed->mFeedType == KOTAN_NewsFeed::kFeedTypeNews) {
        auto [cell, reused] = NewsReuse<KOTAN_NewsFeedNewsCell>(table, KOTAN_NewsFeedNewsCell::getIBIdentifier());
        if (!cell)
            return nullptr;
        cell->setTitle(feed->mTitle);
        if (cell->mDescriptionLblView())
            cell->mDescriptionLblView()->setText(KOTAN_ShownText(feed->mMessage));
        if (cell->mDateView())
            cell->mDateView()->setText(KOTAN_ShownText(feed->mCreatedTime));
        if (!feed->mPictureLink.empty())
            cell->setIconUrl(feed->mPictureLink);
        stamp(*cell);
        return cell;
    }
    // The common form for folded achievement, score and gameplay stories and for types without a
    // cell of their own.
    auto [cell, reused] = NewsReuse<KOTAN_NewsFeedCell>(table, "CellNewsFeed");
    if (!cell)
        return nullptr;
    cell->setDesc(feed->mMessage);
    cell->setTime(feed->mCreatedTime);
    if (std::optional<std::string> icon = iconOf(user, *feed))
        cell->setIconUrl(*icon);
    cell->setName(userName);
    cell->setMoreButton(true);
    stamp(*cell);
    return cell;
}

void KOTAN_NewsViewController::didSelectRowAtIndexPath(qf::ui::TableView& table, qf::ui::IndexPath path)
{
    // The single row of an empty invitations list is only a message and cannot be selected.
    if (mFeedTab == 1 && (!mInvitesList || mInvitesList->empty()))
        return;
    if (mCurrSelRow && *mCurrSelRow == path)
        return;
    mPrevSelRow = mCurrSelRow;
    mCurrSelRow = path;
    // The table is reloaded directly because this class's reloadData would clear the selection
    // just made, and the row would not open.
    table.reloadData();
}

void KOTAN_NewsViewController::feedClosed(const qf::ui::IndexPath&)
{
    // Both are cleared, otherwise resetFrames could take the closed row from mPrevSelRow and open
    // it again.
    mCurrSelRow.reset();
    mPrevSelRow.reset();
    if (isViewLoaded())
        mMainTableView()->reloadData();
}

void KOTAN_NewsViewController::updateAvatars()
{
    if (mReloadAvatarsTimer)
        mReloadAvatarsTimer->invalidate();
    // The timer must be let go before the reload: a cell that still has no picture starts a new
    // one only when none is held, and so the retry can repeat. The reload also folds an open row.
    mReloadAvatarsTimer.reset();
    if (mFeedTab == 1 && isViewLoaded())
        reloadData();
}

// --- story actions -------------------------------------------------------------------------

const KOTAN_NewsFeed* KOTAN_NewsViewController::storyAt(const qf::ui::IndexPath& path, int feedType) const
{
    // Searches the updates list whichever tab is visible. The type is compared because the list
    // may have changed since the cell was given its path; a row that now holds another kind of
    // story is ignored.
    const KOTAN_NewsFeed* story = recordAt(mUpdatesList, path.row);
    return story && story->mFeedType == feedType ? story : nullptr;
}

void KOTAN_NewsViewController::storyProfile(const qf::ui::IndexPath& path, int feedType)
{
    const KOTAN_NewsFeed* story = storyAt(path, feedType);
    if (!story)
        return;
    KOTAN_NewsSdk& sdk = GetKOTANNewsSdk();
    // Logged even when the owner turns out not to be cached and no profile is opened.
    sdk.LogEvent(kEventStoryAction, kKeyText, "Profile", kKeyProductId, story->mProductId);
    const std::optional<SocialUser> owner = sdk.UserImmediate(story->mConfluoId);
    if (owner && mRootControllerDelegate)
        mRootControllerDelegate->goToFriendProfile(*owner);
}

void KOTAN_NewsViewController::storyLaunch(const qf::ui::IndexPath& path, int feedType)
{
    const KOTAN_NewsFeed* story = storyAt(path, feedType);
    if (!story)
        return;
    // A copy, because the pointer leads into the list, and a launch can lead back into this screen
    // and change that list.
    const KOTAN_NewsFeed taken = *story;
    KOTAN_NewsSdk& sdk = GetKOTANNewsSdk();
    sdk.LogEvent(kEventStoryAction, kKeyText, "Launch", kKeyProductId, taken.mProductId);
    const char* source = feedType == KOTAN_NewsFeed::kFeedTypeAchievement ? "Achievement_NewsFeed" : "Score_NewsFeed";
    sdk.InitiateAppLaunch(NewsIdOf(taken.mSellId), NewsIdOf(taken.mProductId), source);
}

void KOTAN_NewsViewController::storyChallenge(const qf::ui::IndexPath& path, int feedType)
{
    const KOTAN_NewsFeed* story = storyAt(path, feedType);
    if (!story)
        return;
    const KOTAN_NewsFeed taken = *story;
    KOTAN_NewsSdk& sdk = GetKOTANNewsSdk();
    // The overlay closes before the game is told of the challenge.
    sdk.ExitKotanUI();
    sdk.LogEvent(kEventStoryAction, kKeyText, "Challenge", kKeyProductId, taken.mProductId);
    // Without a current user the challenge is still sent, with an empty challenger id.
    const std::optional<SocialUser> current = sdk.CurrentUser();
    const char* source = feedType == KOTAN_NewsFeed::kFeedTypeAchievement ? "Achievement_NewsFeed" : "Score_NewsFeed";
    sdk.InitiateChallenge(current ? current->vnmobileUserId : std::string(), taken.mConfluoId, NewsIdOf(taken.mSellId),
                          NewsIdOf(taken.mProductId), source);
}

void KOTAN_NewsViewController::storyOpenLink(const qf::ui::IndexPath& path, int feedType, const char* word)
{
    const KOTAN_NewsFeed* story = storyAt(path, feedType);
    if (!story)
        return;
    const KOTAN_NewsFeed taken = *story;
    KOTAN_NewsSdk& sdk = GetKOTANNewsSdk();
    // The word only goes into telemetry; the link opened is the story's own, whichever button was
    // pressed.
    sdk.LogEvent(kEventStoryAction, kKeyText, word, kKeyProductId, taken.mProductId);
    if (!sdk.OpenURL(taken.mTargetLink))
        NewsPopups().showPopupErrorMessage(KOTAN_PopupMessageManager::kScreenPriority);
}

void KOTAN_NewsViewController::newsFeedScoreProfile(const qf::ui::IndexPath& p) { storyProfile(p, KOTAN_NewsFeed::kFeedTypeScore); }
void KOTAN_NewsViewController::newsFeedAchievementProfile(const qf::ui::IndexPath& p) { storyProfile(p, KOTAN_NewsFeed::kFeedTypeAchievement); }
void KOTAN_NewsViewController::newsFeedGameplayProfile(const qf::ui::IndexPath& p) { storyProfile(p, KOTAN_NewsFeed::kFeedTypeGameplay); }
void KOTAN_NewsViewController::newsFeedScoreLaunch(const qf::ui::IndexPath& p) { storyLaunch(p, KOTAN_NewsFeed::kFeedTypeScore); }
void KOTAN_NewsViewController::newsFeedAchievementLaunch(const qf::ui::IndexPath& p) { storyLaunch(p, KOTAN_NewsFeed::kFeedTypeAchievement); }
void KOTAN_NewsViewController::newsFeedGameplayLaunch(const qf::ui::IndexPath& p) { storyLaunch(p, KOTAN_NewsFeed::kFeedTypeGameplay); }
void KOTAN_NewsViewController::newsFeedScoreChallenge(const qf::ui::IndexPath& p) { storyChallenge(p, KOTAN_NewsFeed::kFeedTypeScore); }
void KOTAN_NewsViewController::newsFeedAchievementChallenge(const qf::ui::IndexPath& p) { storyChallenge(p, KOTAN_NewsFeed::kFeedTypeAchievement); }
void KOTAN_NewsViewController::newsFeedGameplayChallenge(const qf::ui::IndexPath& p) { storyChallenge(p, KOTAN_NewsFeed::kFeedTypeGameplay); }
void KOTAN_NewsViewController::newsFeedPromotionLaunch(const qf::ui::IndexPath& p) { storyOpenLink(p, KOTAN_NewsFeed::kFeedTypePromotion, "Launch"); }
void KOTAN_NewsViewController::newsFeedPromotionGetIt(const qf::ui::IndexPath& p) { storyOpenLink(p, KOTAN_NewsFeed::kFeedTypePromotion, "Get Game"); }
void KOTAN_NewsViewController::newsFeedNewsGoTo(const qf::ui::IndexPath& p) { storyOpenLink(p, KOTAN_NewsFeed::kFeedTypeNews, "Go To"); }

void KOTAN_NewsViewController::buyAction(int row)
{
    // Uses the visible tab's list, so the same method serves both tabs as well as the error popup.
    const KOTAN_NewsFeed* record = currentRecordAt(row);
    if (!record)
        return;
    const KOTAN_NewsFeed taken = *record;
    KOTAN_NewsSdk& sdk = GetKOTANNewsSdk();
    const int productId = NewsIdOf(taken.mProductId);
    // The answer is not checked: a store page that does not open has no
    // better fallback than the one the link itself gives.
    if (productId == 1 && NewsIdOf(taken.mSellId) == 1) {
        sdk.LogEvent(kEventMoreGames, kKeyText, "KOTAN Profile", 0, std::string());
        sdk.OpenURL(NewsData().getMoreGamesLink());
        return;
    }
    sdk.LogEvent(kEventStoryAction, kKeyText, "Get It", kKeyProductId, taken.mProductId);
    sdk.OpenURL(NewsData().getProductLink(productId));
}

void KOTAN_NewsViewController::showLaunchErrorPopup(const qf::ui::IndexPath& path)
{
    const KOTAN_NewsFeed* record = currentRecordAt(path.row);
    if (!record)
        return;
    // The popup answers with a button index only, so the row is remembered here for
    // errorPopupClickedButtonAtIndex.
    currRow = path.row;
    const std::optional<Value> game = GetKOTANNewsSdk().GameInfoImmediate(NewsIdOf(record->mSellId));
    // A game without cached information gives an empty title, and the placeholder is then replaced
    // by nothing.
    const std::string title = game ? UnarchiveGameInfo(*game).m_title : std::string();
    NewsPopups().showPopupErrorMessage(KOTAN_TextOf("KOTAN_ERROR_ERROR_TITLE_STR"),
                                       NewsReplaced(KOTAN_TextOf("KOTAN_FRIENDS_LAUNCH_MANUALLY_STR"), "%GAMENAME%", title),
                                       this, KOTAN_TextOf("KOTAN_NEWS_GET_IT_STR"), std::nullopt,
                                       KOTAN_PopupMessageManager::kScreenPriority);
}

bool KOTAN_NewsViewController::errorPopupClickedButtonAtIndex(int index)
{
    // The row is looked up again at this point; if it has gone, buyAction does nothing and the
    // popup still closes.
    if (index == 0)
        buyAction(currRow);
    NewsPopups().closePopupErrorMessage();
    return true;
}

// --- invites actions -----------------------------------------------------------------------

void KOTAN_NewsViewController::friendRequestAction(const qf::ui::IndexPath& path, bool accept)
{
    // One request at a time: the flag is shared with ignore, report and block, and is cleared by
    // the answer's handler or by resultsLoadingCancelled. A path that sets it without registering
    // a handler would lock all of these actions.
    if (mNetworkOpInProgress)
        return;
    const KOTAN_NewsFeed* record = recordAt(mInvitesList, path.row);
    if (!record)
        return;
    const KOTAN_NewsFeed taken = *record;
    // A row of another kind sends nothing, so nothing would ever close the
    // loading popup or free the other actions: it is left alone.
    if (taken.mFeedType != KOTAN_NewsFeed::kFeedTypeFriendRequest)
        return;
    // Set only after each early return, so a press that sends nothing leaves the flag alone.
    mNetworkOpInProgress = true;
    showLoadingPopup(accept ? "KOTAN_FRIEND_ACCEPTING_REQUEST_STR" : "KOTAN_FRIEND_DECLINING_REQUEST_STR");
    if (accept) {
        GetKOTANNewsSdk().LogEvent(kEventFriendAccepted, 0, std::string(), 0, std::string());
        // Registered before the request goes out, so an answer posted from within the call still
        // finds its handler.
        observe(kAcceptFriendFetched, &KOTAN_NewsViewController::handleAcceptedFriendRequest);
        NewsData().acceptFriend(taken.mNodusId);
    } else {
        observe(kRejectFriendFetched, &KOTAN_NewsViewController::handleDeclinedFriendRequest);
        NewsData().rejectFriend(taken.mNodusId);
    }
}

void KOTAN_NewsViewController::acceptFriend(const qf::ui::IndexPath& path) { friendRequestAction(path, true); }
void KOTAN_NewsViewController::rejectFriend(const qf::ui::IndexPath& path) { friendRequestAction(path, false); }

void KOTAN_NewsViewController::handleFriendRequestAnswer(const qf::Notification& notification, const char* key,
                                                         const std::string& name)
{
    NewsPopups().closePopupMessage();
    synchingDone(nullptr);
    stopObserving(name);
    // On success the tab is started afresh, so the answered request leaves the screen at once; on
    // failure the rows stay beneath the error message.
    if (NewsAnswerIsTrue(notification, key))
        rightTabPressed(nullptr);
    else
        NewsPopups().showPopupErrorMessage(KOTAN_PopupMessageManager::kScreenPriority);
    reloadTableViewDataSource(true);
    mNetworkOpInProgress = false;
}

void KOTAN_NewsViewController::handleAcceptedFriendRequest(const qf::Notification& notification)
{
    // The trailing colon belongs to the key. Without it the answer is not found and reads as a
    // failure.
    handleFriendRequestAnswer(notification, "acceptFriend:", kAcceptFriendFetched);
}

void KOTAN_NewsViewController::handleDeclinedFriendRequest(const qf::Notification& notification)
{
    handleFriendRequestAnswer(notification, "rejectFriend:", kRejectFriendFetched);
}

void KOTAN_NewsViewController::profileFriendPressed(const qf::ui::IndexPath& path)
{
    const KOTAN_NewsFeed* record = recordAt(mInvitesList, path.row);
    if (!record || !mRootControllerDelegate)
        return;
    // The user may not be cached, in which case the press has no effect.
    if (std::optional<SocialUser> user = GetKOTANNewsSdk().UserImmediateByNodusId(record->mNodusId))
        mRootControllerDelegate->goToFriendProfile(*user);
}

void KOTAN_NewsViewController::ignoreFriendChallenge(const qf::ui::IndexPath& path)
{
    if (mNetworkOpInProgress)
        return;
    const KOTAN_NewsFeed* record = recordAt(mInvitesList, path.row);
    if (!record)
        return;
    const KOTAN_NewsFeed taken = *record;
    // As for a friend request's buttons: a row of another kind is left alone.
    if (taken.mFeedType != KOTAN_NewsFeed::kFeedTypeChallenge)
        return;
    mNetworkOpInProgress = true;
    showLoadingPopup("KOTAN_FRIEND_IGNORING_CHALLENGE_STR");
    observe(kStoryDeleted, &KOTAN_NewsViewController::handleDeleteStoryRequest);
    NewsData().deleteStory(taken.mNewsFeedId);
}

void KOTAN_NewsViewController::launchFriendChallenge(const qf::ui::IndexPath& path)
{
    const KOTAN_NewsFeed* record = recordAt(mInvitesList, path.row);
    if (!record || record->mFeedType != KOTAN_NewsFeed::kFeedTypeChallenge)
        return;
    const KOTAN_NewsFeed taken = *record;
    KOTAN_NewsSdk& sdk = GetKOTANNewsSdk();
    const int sellId = NewsIdOf(taken.mSellId);
    const int productId = NewsIdOf(taken.mProductId);
    const bool current = sdk.IsCurrentApp(sellId, productId);
    const bool launchable = sdk.IsAppLaunchableOnDevice(sellId, productId);
    const std::optional<Value> game = sdk.GameInfoImmediate(sellId);
    // A game that is not in the cache counts as not challengeable and is started plainly further
    // down.
    const bool challengeable = game && UnarchiveGameInfo(*game).m_isChallengeable;
    const std::optional<SocialUser> user = sdk.CurrentUser();
    const bool owned = user && user->ownsSellId(sellId) == kYes;
    // The game must be on the device and be either owned or the one now running. An owned game
    // that cannot be launched gets the error popup; a game that is not owned goes to the store
    // page. The running game passes without being owned, as long as it is launchable.
    if ((!current && !owned) || !launchable) {
        if (owned)
            showLaunchErrorPopup(path);
        else
            buyAction(path.row);
        s_NewsLog.GetStream() << "This challenge is not launchable. TODO - Show proper popup warning.\n";
        return;
    }
    // closingView drops the deletion's observer, so the overlay is left before that observer is
    // registered. The challenge's story is deleted before the game starts, as the record has then
    // served its purpose.
    sdk.ExitKotanUI();
    observe(kStoryDeleted, &KOTAN_NewsViewController::handleDeleteStoryRequest);
    NewsData().deleteStory(taken.mNewsFeedId);
    // The metadata goes only to a game that can take a challenge; any other is simply started with
    // the same source name.
    if (challengeable)
        sdk.AcceptChallenge(taken.mMetadata, sellId, productId, "Challenge_NewsFeed");
    else
        sdk.LaunchGame(sellId, productId, "Challenge_NewsFeed");
}

void KOTAN_NewsViewController::handleDeleteStoryRequest(const qf::Notification& notification)
{
    NewsPopups().closePopupMessage();
    synchingDone(nullptr);
    stopObserving(kStoryDeleted);
    if (NewsAnswerIsTrue(notification, "deleteStory:")) {
        // Ignoring a challenge and launching one both end here. Success empties the tab and loads
        // it again; failure reloads with the present rows still shown behind the error.
        rightTabPressed(nullptr);
    } else {
        NewsPopups().showPopupErrorMessage(KOTAN_PopupMessageManager::kScreenPriority);
        reloadTableViewDataSource(true);
    }
    mNetworkOpInProgress = false;
}

void KOTAN_NewsViewController::reportUserAtIndex(const qf::ui::IndexPath& path, const std::string& message)
{
    if (mNetworkOpInProgress)
        return;
    const KOTAN_NewsFeed* record = recordAt(mInvitesList, path.row);
    if (!record)
        return;
    // Only the id is needed, and it is copied because the record may leave the list before the
    // request is through. The record's type is not checked, so a challenge's sender can be
    // reported as well.
    const std::string nodusId = record->mNodusId;
    mNetworkOpInProgress = true;
    showLoadingPopup("KOTAN_FRIEND_SENDING_REPORT_STR");
    observe(kUserReported, &KOTAN_NewsViewController::handleUserReported);
    NewsData().reportUser(nodusId, message);
}

void KOTAN_NewsViewController::blockUserAtIndex(const qf::ui::IndexPath& path)
{
    if (mNetworkOpInProgress)
        return;
    const KOTAN_NewsFeed* record = recordAt(mInvitesList, path.row);
    if (!record)
        return;
    const std::string nodusId = record->mNodusId;
    mNetworkOpInProgress = true;
    showLoadingPopup("KOTAN_FRIEND_SENDING_BLOCK_STR");
    // Registered before the request, as with the other actions; handleReportOrBlock later stops it
    // under the same name.
    observe(kUserBlocked, &KOTAN_NewsViewController::handleUserBlocked);
    NewsData().blockUser(nodusId);
}

void KOTAN_NewsViewController::handleReportOrBlock(const qf::Notification& notification, const char* key,
                                                   const std::string& name)
{
    NewsPopups().closePopupMessage();
    // Only a failure is announced. The list is not reloaded in either case, so the row stays where
    // it is until the next load.
    if (!NewsAnswerIsTrue(notification, key))
        NewsPopups().showPopupErrorMessage(KOTAN_PopupMessageManager::kScreenPriority);
    stopObserving(name);
    mNetworkOpInProgress = false;
}

void KOTAN_NewsViewController::handleUserReported(const qf::Notification& notification)
{
    handleReportOrBlock(notification, "reportUser:withMessage:", kUserReported);
}

void KOTAN_NewsViewController::handleUserBlocked(const qf::Notification& notification)
{
    handleReportOrBlock(notification, "blockUser:", kUserBlocked);
}

void KOTAN_NewsViewController::resultsLoadingCancelled()
{
    // Cleared here because the handlers that would clear it are removed on the next line.
    mNetworkOpInProgress = false;
    // The observers go before the requests are cancelled, so that a notification posted by the
    // cancelling cannot be taken for an answer.
    removeDataManagerObservers();
    NewsData().cancelAllPendingNetworkRequests();
    NewsPopups().closePopupMessage();
}

// --- the banner ----------------------------------------------------------------------------

void KOTAN_NewsViewController::handleNewsBannerRetrieved(const qf::Notification& notification)
{
    synchingDone(nullptr);
    stopObserving(kBannerRetrieved);
    const Value* list = NewsAnswerOf(notification, "fetchBanner:");
    // Only the first entry is used. A missing, empty or malformed answer leaves the present banner
    // as it is.
    if (list && list->IsArray() && list->Size() > 0 && list->At(0)->IsDictionary())
        showFeedBanner(UnarchiveBanner(*list->At(0)));
}

void KOTAN_NewsViewController::showFeedBanner(const Banner& banner)
{
    // An old banner goes even when the new one is then refused. The refusal covers an answer that
    // arrives after the user has changed tabs or closed the screen.
    closeFeedBanner();
    if (mFeedTab != 0 || !mNewsViewVisible)
        return;
    mFeedBanner = std::make_shared<KOTAN_FeedBannerViewController>();
    if (mRootControllerDelegate)
        mRootControllerDelegate->addSubview(mFeedBanner->view());
    // Banner bytes come from a server: the decoder refuses what is not a
    // picture or is too large, and the banner then stays blank.
    mFeedBanner->setImage(banner.m_ImgData.empty()
                              ? nullptr
                              : qf::ui::Image::imageWithData(banner.m_ImgData.data(), banner.m_ImgData.size()));
    mFeedBanner->setMBannerId(banner.m_iBannerId);
    mFeedBanner->setMBannerUrl(banner.m_URL);
    mFeedBanner->setMDelegate(this);
    // Placed last, because the frame depends on the size of the loaded view and the table is
    // shortened to match.
    setFeedBannerFrame();
}

void KOTAN_NewsViewController::closeFeedBanner()
{
    // The table's height is not restored here; rightTabPressed does that itself before calling.
    if (mFeedBanner && mFeedBanner->isViewLoaded())
        mFeedBanner->view()->removeFromSuperview();
    mFeedBanner.reset();
}

void KOTAN_NewsViewController::bannerSelectedWithUrl(const std::string& url, int bannerId)
{
    KOTAN_NewsSdk& sdk = GetKOTANNewsSdk();
    // The event names the banner by its id, written as text, and the product by what the link
    // says.
    sdk.LogEvent(kEventBanner, kKeyBannerId, std::to_string(bannerId), kKeyProductId,
                 KOTAN_Utilities::sharedInstance()->getProdIdFromUrl(url));
    if (!sdk.OpenURL(url))
        NewsPopups().showPopupErrorMessage(KOTAN_PopupMessageManager::kScreenPriority);
}

// --- layout --------------------------------------------------------------------------------

void KOTAN_NewsViewController::setFeedBannerFrame()
{
    // All three are needed: the banner for its size, the root controller for the mode and the
    // bars, and the loaded view for the table.
    if (!mFeedBanner || !mRootControllerDelegate || !isViewLoaded())
        return;
    KOTANUIRootControllerDelegate& root = *mRootControllerDelegate;
    const int mode = root.getKOTANUIMode();
    const qf::ui::Rect own = mFeedBanner->view()->frame();
    const float w = own.size.width;
    const float h = own.size.height;
    const qf::ui::Rect main = root.getMainRect();
    const qf::ui::Rect screen = view()->frame();
    float x = 0.0f;
    float y = 0.0f;
    if (mode == 1 || (mode == 3 && KOTAN_UniversalUtilities::sharedInstance()->isLandscape())) {
        // At the bottom of the main area: a height of 480 and a banner of 50 give y = 430.
        x = screen.origin.x;
        y = main.size.height - h;
    } else if (mode == 2) {
        x = screen.origin.x;
        // The screen's own height is measured below the navigation bar, so that bar is added back.
        // With a screen of 400, a banner of 50 and a bar of 44, y = 400 - 50 + 44 + 8 = 402.
        // resetViews repeats this sum, and the two must stay equal.
        y = screen.size.height - h + root.getNavBarHeight() + 10.0f - 2.0f;
    } else {
        // Centred across, and 2 above the category bar: a main area 480 wide and a banner 320 wide
        // give x = 80.
        x = (main.size.width - w) * 0.5f;
        y = main.size.height - root.getCatBarHeight() - (h + 2.0f);
    }
    mFeedBanner->view()->setFrame(qf::ui::MakeRect(x, y, w, h));
    qf::ui::Rect table = mMainTableView()->frame();
    // Taken from the full height, so that calling this again does not shrink the table further:
    // 339 with a banner of 50 gives 285 each time.
    table.size.height = mainTableViewHeight - h - 4.0f;
    mMainTableView()->setFrame(table);
}

void KOTAN_NewsViewController::resetFrames()
{
    if (!isViewLoaded() || !mRootControllerDelegate)
        return;
    KOTAN_UniversalUtilities& device = *KOTAN_UniversalUtilities::sharedInstance();
    const int mode = mRootControllerDelegate->getKOTANUIMode();
    if (mode == 3) {
        if (device.isLandscape()) {
            // The full height changes with the orientation and must be set before the banner is
            // placed, since the placement subtracts from it.
            mainTableViewHeight = 291.0f;
            mContentView()->setFrame(qf::ui::MakeRect(0, 53, 320, 296));
        } else {
            // A tall display adds its extra height to table and content alike: with a delta of 88
            // they become 427 and 442.
            const float d = device.isTallDisplay() ? device.getTallDisplayHeightDelta() : 0.0f;
            mainTableViewHeight = 339.0f + d;
            mContentView()->setFrame(qf::ui::MakeRect(0, 53, 320, 354.0f + d));
        }
        // The placement sets the table's height less the banner's share.
        if (mFeedBanner)
            setFeedBannerFrame();
        // Opens again the row that an earlier reloadData folded, so a new layout does not lose the
        // user's place.
        if (mPrevSelRow && !mCurrSelRow)
            mCurrSelRow = mPrevSelRow;
        auto line = [](const char* name, const qf::ui::Rect& r) {
            s_NewsLog.GetStream() << "| " << name << ".frame = (" << r.origin.x << ", " << r.origin.y << ") ("
                                  << r.size.width << ", " << r.size.height << ")\n";
        };
        s_NewsLog.GetStream() << "/========================================\n";
        line("mContentView", mContentView()->frame());
        line("mFeedBanner.view", mFeedBanner ? mFeedBanner->view()->frame() : qf::ui::Rect{});
        line("mMainTableView", mMainTableView()->frame());
        s_NewsLog.GetStream() << "\\========================================\n";
        return;
    }
    // Other displays in mode 0, and the remaining modes, keep the frames they already have.
    if (mode == 0 && device.isTallDisplay()) {
        const float d = device.getTallDisplayHeightDelta();
        mainTableViewHeight = 339.0f + d;
        mContentView()->setFrame(qf::ui::MakeRect(0, 53, 320, 354.0f + d));
    }
}

void KOTAN_NewsViewController::resetViews()
{
    if (!isViewLoaded() || !mRootControllerDelegate || mRootControllerDelegate->getKOTANUIMode() != 2)
        return;
    KOTANUIRootControllerDelegate& root = *mRootControllerDelegate;
    const float navBar = root.getNavBarHeight();
    const float top = mContentView()->frame().origin.y + navBar - 22.0f;
    auto& table = *mMainTableView();
    // Mode 2 fits the window to the content. The placeholder's row is left out of the wanted
    // height, so it does not enlarge the window by itself. With a content origin of 53 and a bar
    // of 44, top is 75, and 300 of content asks for 375.
    const float contentHeight = table.contentSize().height - (mustShowLoadMore() ? kRowHeight : 0.0f);
    const float granted = root.resizeView(top + contentHeight);
    // Nothing grew (no background to fit): the frames the layout gave stay,
    // rather than a screen of no or negative height.
    if (granted <= top)
        return;
    qf::ui::Rect content = mContentView()->frame();
    // The root may grant less than was asked: 275 granted with top at 75 leaves 200 for the
    // content and the table, which then scrolls.
    content.size.height = granted - top;
    mContentView()->setFrame(content);
    table.setFrame(qf::ui::MakeRect(content.origin.x, 0, content.size.width, granted - top));
    // Recorded before the banner takes its share, so that mainTableViewHeight remains the height
    // without a banner.
    mainTableViewHeight = table.frame().size.height;
    qf::ui::Rect own = view()->frame();
    own.size.height = granted - navBar;
    view()->setFrame(own);
    if (mFeedBanner) {
        const qf::ui::Rect banner = mFeedBanner->view()->frame();
        mFeedBanner->view()->setFrame(qf::ui::MakeRect(own.origin.x, navBar + (own.size.height - banner.size.height) + 10.0f - 2.0f,
                                                       banner.size.width, banner.size.height));
        qf::ui::Rect shorter = table.frame();
        // Same share as in setFeedBannerFrame: 200 with a banner of 50 leaves 146.
        shorter.size.height = mainTableViewHeight - banner.size.height - 4.0f;
        table.setFrame(shorter);
    }
}

} // namespace zorb
