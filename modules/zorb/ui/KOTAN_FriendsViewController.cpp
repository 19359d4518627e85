#include "zorb/ui/KOTAN_FriendsViewController.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/core/SwitchboardCalls.h"
#include "zorb/overlay/KOTANUIRootControllerDelegate.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/ui/KOTAN_CommonUserCell.h"
#include "zorb/ui/KOTAN_FRAFeedCell.h"
#include "zorb/ui/KOTAN_FriendSectionHeaderCell.h"
#include "zorb/ui/KOTAN_FriendsBlankCell.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_UpdateTableHeaderView.h"
#include "zorb/wire/ContentRecordArchive.h"
#include "zorb/wire/LinkRouter.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <ctime>

namespace zorb {

namespace {

constexpr const char* kFriendsListRetrieved = "DM_MY_FRIENDS_DATA_RETRIEVED";
constexpr const char* kSentInvitesRetrieved = "DM_FRIENDS_SENT_INVITES_RETRIEVED";
constexpr const char* kFriendDeleted = "DM_DELETE_FRIEND_FETCHED";
constexpr const char* kGetItInviteSent = "DM_GET_IT_INVITE_SENT";
// The flag of the pending invitations' rows (list 2).
constexpr int kFriendsPendingRowsFlag = 5;
// The estimate of what lies above the pending rows starts with the headers.
constexpr float kFriendsAbovePendingStart = 90.0f;

KOTAN_FriendsViewController::ChallengeStarter& friendsChallengeStarter()
{
    static KOTAN_FriendsViewController::ChallengeStarter starter;
    return starter;
}

const Value* friendsAnswerOf(const qf::Notification& notification, const char* key)
{
    const Value* info = std::any_cast<Value>(&notification.userInfo);
    return info ? info->Find(key) : nullptr;
}

std::vector<SocialUser> friendsUsersOf(const Value* list)
{
    std::vector<SocialUser> users;
    if (list && list->IsArray())
        for (const Value& entry : list->Elements())
            users.push_back(SocialUser::initWithCoder(entry));
    return users;
}

std::string friendsReplaced(std::string text, const std::string& placeholder, const std::string& value)
{
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

} // namespace

KOTAN_FriendsViewController::KOTAN_FriendsViewController() = default;

KOTAN_FriendsViewController::~KOTAN_FriendsViewController() { removeDataManagerObservers(); }

void KOTAN_FriendsViewController::setChallengeStarter(ChallengeStarter starter)
{
    friendsChallengeStarter() = std::move(starter);
}

void KOTAN_FriendsViewController::viewDidLoad()
{
    KOTAN_TabsAndTableViewController::viewDidLoad();
    mSectionIsCollapsed.fill(false);
    mSearchState = 0;
    mIsSearchingFriends = false;
    const int mode = mRootControllerDelegate ? mRootControllerDelegate->getKOTANUIMode() : 0;
    auto& table = *mMainTableView();
    if (mode != 1 && !(mode == 3 && KOTAN_UniversalUtilities::sharedInstance()->isLandscape())) {
        qf::ui::Rect frame = table.frame();
        frame.size.height -= 10.0f;
        table.setFrame(frame);
    } else {
        qf::ui::Rect frame = mContentView()->frame();
        frame.size.height -= 58.0f;
        mContentView()->setFrame(frame);
    }
    setRightTabNumber(0);
}

void KOTAN_FriendsViewController::viewWillAppear(bool animated)
{
    KOTAN_TabsAndTableViewController::viewWillAppear(animated);
    resetFrames();
    dataSourceDidFinishLoadingNewData();
}

void KOTAN_FriendsViewController::resetFrames()
{
    if (!isViewLoaded())
        return;
    KOTAN_UniversalUtilities& device = *KOTAN_UniversalUtilities::sharedInstance();
    const int mode = mRootControllerDelegate ? mRootControllerDelegate->getKOTANUIMode() : 0;
    float content = 0.0f;
    float table = 0.0f;
    if (mode == 3 && device.isLandscape()) {
        content = 296.0f;
        table = 291.0f;
    } else if (mode == 3 || (mode == 0 && device.isTallDisplay())) {
        const float delta = device.isTallDisplay() ? device.getTallDisplayHeightDelta() : 0.0f;
        content = 354.0f + delta;
        table = 339.0f + delta;
    } else {
        // The other modes keep the frames their layouts gave.
        return;
    }
    mContentView()->setFrame(qf::ui::MakeRect(0, 53, 320, content));
    mMainTableView()->setFrame(qf::ui::MakeRect(0, 0, 320, table));
}

std::string KOTAN_FriendsViewController::getNavTitle() { return KOTAN_TextOf("KOTAN_CAT_FRIENDS_STR"); }
std::string KOTAN_FriendsViewController::getLeftTabName() { return KOTAN_TextOf("KOTAN_FRIENDS_MY_FRIENDS_TAB_STR"); }
std::string KOTAN_FriendsViewController::getRightTabName() { return KOTAN_TextOf("KOTAN_FRIENDS_ADD_FRIENDS_TAB_STR"); }

void KOTAN_FriendsViewController::resumingView()
{
    reloadData();
    reloadTableViewDataSource(true);
}

void KOTAN_FriendsViewController::orientationChanged()
{
    KOTAN_TabsAndTableViewController::orientationChanged();
    resetFrames();
}

void KOTAN_FriendsViewController::closingView()
{
    KOTANUIViewController::closingView();
    closeLoadingPopup();
    if (mIsSearchingFriends) {
        if (mRootControllerDelegate)
            mRootControllerDelegate->closePopupErrorMessage();
        rightTabPressed(mRightTabBtnView().get());
        mIsSearchingFriends = false;
    } else if (mSearchState == 1) {
        rightTabPressed(mRightTabBtnView().get());
    }
    removeDataManagerObservers();
}

void KOTAN_FriendsViewController::reloadData()
{
    mCurrSelRow.reset();
    if (isViewLoaded())
        mMainTableView()->reloadData();
}

// --- the table -----------------------------------------------------------------------------

const KOTAN_FriendsViewController::FriendList& KOTAN_FriendsViewController::listOfSection(int section) const
{
    static const FriendList none;
    const int list = section / 2;
    return list >= 0 && list < 3 ? mMyFriends[list] : none;
}

const SocialUser* KOTAN_FriendsViewController::friendAt(const qf::ui::IndexPath& path) const
{
    const FriendList& list = listOfSection(path.section);
    if (!list || path.row < 0 || path.row >= static_cast<int>(list->size()))
        return nullptr;
    return &(*list)[path.row];
}

int KOTAN_FriendsViewController::numberOfSectionsInTableView(qf::ui::TableView&)
{
    if (mCurrentTab == 1)
        return 4;
    return mEmptyFriendsList ? 1 : 6;
}

int KOTAN_FriendsViewController::tableViewNumberOfRowsInSection(qf::ui::TableView&, int section)
{
    if (mCurrentTab == 0 && mEmptyFriendsList)
        return 1;
    // The Add Friends tab's results are shown by the friend search.
    if (mCurrentTab != 0 || section < 0 || section >= 6)
        return 0;
    const FriendList& list = listOfSection(section);
    if (section % 2 == 0)
        return count(list) > 0 ? 1 : 0;
    return mSectionIsCollapsed[section] ? 0 : count(list);
}

float KOTAN_FriendsViewController::heightForRowAtIndexPath(qf::ui::TableView&, qf::ui::IndexPath path)
{
    return path.section % 2 == 0 ? kHeaderHeight : kFriendRowHeight;
}

std::string KOTAN_FriendsViewController::lastLoginText(const SocialUser& user)
{
    return KOTAN_TextOf("KOTAN_FRIENDS_LAST_LOGIN_STR") + " " +
           KOTAN_DataManager::getSharedInstance()->getLastLoginString(user.lastLogin);
}

std::shared_ptr<qf::ui::TableViewCell> KOTAN_FriendsViewController::tableViewCellForRowAtIndexPath(
    qf::ui::TableView& table, qf::ui::IndexPath path)
{
    if (mCurrentTab != 0)
        return nullptr;
    auto reuse = [&table]<class Cell>(Cell*) {
        auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(Cell::getNibName()));
        const bool reused = cell != nullptr;
        if (!cell)
            cell = KOTAN_TableViewCell::createCell<Cell>();
        return std::make_pair(cell, reused);
    };
    if (mEmptyFriendsList) {
        auto [cell, reused] = reuse(static_cast<KOTAN_FriendsBlankCell*>(nullptr));
        if (!cell)
            return nullptr;
        cell->mGoBtnView()->setTitle(KOTAN_ShownText(KOTAN_TextOf("KOTAN_FRIENDS_GO_STR")), qf::ui::ControlState::Normal);
        cell->mNameLblView()->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_FRIENDS_NO_FRIENDS_TITLE_STR")));
        cell->mNameLongLblView()->setHidden(true);
        cell->mDescriptionLblView()->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_FRIENDS_NO_FRIENDS_DESCRIPTION_STR")));
        cell->mImageView()->setImage(qf::ui::Image::imageNamed("my_friends_no_friends.png"));
        cell->setMDelegate(this);
        return cell;
    }
    const FriendList& list = listOfSection(path.section);
    if (path.section % 2 == 0) {
        auto [cell, reused] = reuse(static_cast<KOTAN_FriendSectionHeaderCell*>(nullptr));
        if (!cell)
            return nullptr;
        const std::string game = KOTAN_DataManager::getSharedInstance()->gameName().value_or("");
        const int which = path.section / 2;
        if (which == 0)
            cell->setTitle(friendsReplaced(KOTAN_TextOf("KOTAN_FRIENDS_FRIENDS_WHO_HAVE_STR"), "%GAMENAME%", game));
        else if (which == 1)
            cell->setTitle(friendsReplaced(KOTAN_TextOf("KOTAN_FRIENDS_FRIENDS_WHO_DONT_HAVE_STR"), "%GAMENAME%", game));
        else
            cell->setTitle(KOTAN_TextOf("KOTAN_FRIENDS_PENDINGINVITES_STR"));
        cell->setCounterValue(count(list));
        cell->setIsCollapsed(mSectionIsCollapsed[path.section + 1]);
        cell->setMIndexPath(path);
        cell->setMDelegate(this);
        return cell;
    }
    const SocialUser* user = friendAt(path);
    if (!user)
        return nullptr;
    if (mCurrSelRow && mCurrSelRow->row == path.row && mCurrSelRow->section == path.section) {
        auto [cell, reused] = reuse(static_cast<KOTAN_FriendActionCell*>(nullptr));
        if (!cell)
            return nullptr;
        if (reused)
            cell->initialize();
        cell->setUserName(user->getDisplayname());
        cell->setMIsAppUser(user->is_app_user);
        const bool challengeable = isCurrentGameChallengeable();
        if (!challengeable)
            cell->setChallengeText(KOTAN_TextOf("KOTAN_FRIENDS_RECOMMEND_STR"));
        if (user->is_app_user == SocialFlagYes)
            cell->setMIsChallengeable(challengeable);
        cell->setMessage(lastLoginText(*user));
        cell->setMIndexPath(path);
        cell->setMDelegate(this);
        return cell;
    }
    auto [cell, reused] = reuse(static_cast<KOTAN_FriendCell*>(nullptr));
    if (!cell)
        return nullptr;
    if (reused)
        cell->viewWillAppear(false);
    cell->setName(user->getDisplayname());
    cell->setTime(lastLoginText(*user));
    if (std::optional<SocialUser> cached = KOTAN_DataManager::getSharedInstance()->getUserImmediateByNodusId(user->nodusId);
        cached && cached->isAvatarFetched)
        cell->setIconUrl(cached->avatar.imageUrl);
    cell->setMIndexPath(path);
    cell->setMDelegate(this);
    cell->setSelectable(path.section == 1 || path.section == 3);
    return cell;
}

void KOTAN_FriendsViewController::didSelectRowAtIndexPath(qf::ui::TableView& table, qf::ui::IndexPath path)
{
    if (mCurrentTab == 0 && mEmptyFriendsList)
        return;
    if (path.section % 2 == 0) {
        if (path.section + 1 >= kCollapseFlags)
            return;
        mSectionIsCollapsed[path.section + 1] = !mSectionIsCollapsed[path.section + 1];
        reloadData();
        if (path.section == 4 && !mSectionIsCollapsed[kFriendsPendingRowsFlag]) {
            float above = kFriendsAbovePendingStart;
            if (!mSectionIsCollapsed[1])
                above = kFriendsAbovePendingStart + kFriendRowHeight * static_cast<float>(count(mMyFriends[0]));
            if (!mSectionIsCollapsed[3])
                above += kFriendRowHeight * static_cast<float>(count(mMyFriends[1]));
            if (above > table.frame().size.height) {
                const qf::ui::Point offset = table.contentOffset();
                table.setContentOffset(qf::ui::Point{offset.x, offset.y + kPendingScroll}, true);
            }
        }
        return;
    }
    if (path.section == kFriendsPendingRowsFlag)
        return;
    if (mCurrSelRow && mCurrSelRow->row == path.row && mCurrSelRow->section == path.section)
        return;
    mPrevSelRow = mCurrSelRow;
    mCurrSelRow = path;
    if (mCurrentTab == 0)
        table.reloadData();
}

void KOTAN_FriendsViewController::scrollViewWillBeginDragging(qf::ui::ScrollView& scrollView)
{
    if (mCurrentTab == 0)
        KOTAN_TabsAndTableViewController::scrollViewWillBeginDragging(scrollView);
}

void KOTAN_FriendsViewController::scrollViewDidScroll(qf::ui::ScrollView& scrollView)
{
    if (mCurrentTab == 0)
        KOTAN_TabsAndTableViewController::scrollViewDidScroll(scrollView);
}

void KOTAN_FriendsViewController::scrollViewDidEndDragging(qf::ui::ScrollView& scrollView, bool willDecelerate)
{
    if (mCurrentTab != 0)
        return;
    // A refresh must ask the server again rather than the core's cache.
    ClearCachedFriendsList();
    KOTAN_TabsAndTableViewController::scrollViewDidEndDragging(scrollView, willDecelerate);
}

// --- tabs ------------------------------------------------------------------------------------

void KOTAN_FriendsViewController::showFriendFinder() { rightTabPressed(mRightTabBtnView().get()); }

void KOTAN_FriendsViewController::rightTabPressed(qf::ui::Button* sender)
{
    KOTAN_TabsAndTableViewController::rightTabPressed(sender);
    setEditBackTabState(0);
    dataSourceDidFinishLoadingNewData();
    mUpdateHeaderView()->setHidden(true);
    mCurrentTab = 1;
    clearData();
    mSearchState = 0;
    reloadData();
}

void KOTAN_FriendsViewController::leftTabPressed(qf::ui::Button* sender)
{
    KOTAN_TabsAndTableViewController::leftTabPressed(sender);
    if (KOTAN_DataManager::getSharedInstance()->isUserLoggedIn()) {
        setEditBackTabState(0);
        clearData();
        mCurrentTab = 0;
        mSearchState = 0;
        reloadData();
        mUpdateHeaderView()->setHidden(false);
        mUpdateHeaderView()->setMLastUpdateDate(KOTAN_UpdateTableHeaderView::now());
        reloadTableViewDataSource(true);
    } else if (mRootControllerDelegate) {
        mRootControllerDelegate->showPopupRequiredSignIn();
    }
    resetInfoForPrivacy();
}

// --- loading ---------------------------------------------------------------------------------

void KOTAN_FriendsViewController::observe(const std::string& name,
                                          void (KOTAN_FriendsViewController::*handler)(const qf::Notification&))
{
    stopObserving(name);
    mObservers[name] = qf::NotificationCenter::defaultCenter().addObserver(
        name, [this, handler](const qf::Notification& notification) { (this->*handler)(notification); });
}

void KOTAN_FriendsViewController::stopObserving(const std::string& name)
{
    auto found = mObservers.find(name);
    if (found == mObservers.end())
        return;
    qf::NotificationCenter::defaultCenter().removeObserver(found->second);
    mObservers.erase(found);
}

void KOTAN_FriendsViewController::removeDataManagerObservers()
{
    // Every name the screen may still wait for, so that no answer reaches
    // a screen that was left.
    while (!mObservers.empty())
        stopObserving(mObservers.begin()->first);
}

void KOTAN_FriendsViewController::showLoadingPopup(const char* keyName)
{
    KOTAN_PopupMessageManager::getSharedInstance()->showPopupLoadingMessage(KOTAN_TextOf(keyName), this);
}

void KOTAN_FriendsViewController::closeLoadingPopup() { KOTAN_PopupMessageManager::getSharedInstance()->closePopupMessage(); }

void KOTAN_FriendsViewController::reloadTableViewDataSource(bool showLoading)
{
    if (showLoading && mCurrentTab != 1 && mSearchState != 1)
        showLoadingPopup("KOTAN_PROFILE_SETTINGS_LOADING_STR");
    if (mCurrentTab == 0) {
        KOTAN_DataManager* manager = KOTAN_DataManager::getSharedInstance();
        observe(kFriendsListRetrieved, &KOTAN_FriendsViewController::handleMyFriendsRetrieved);
        manager->fetchMyFriendsBatch();
        observe(kSentInvitesRetrieved, &KOTAN_FriendsViewController::handleSentInvitesRetrieved);
        manager->fetchSentInvites();
    }
    clearMyFriendsLoading();
}

void KOTAN_FriendsViewController::handleMyFriendsRetrieved(const qf::Notification& notification)
{
    const Value* answer = friendsAnswerOf(notification, "fetchMyFriends");
    std::vector<SocialUser> has = friendsUsersOf(answer ? answer->Find("resultHas") : nullptr);
    std::vector<SocialUser> dontHave = friendsUsersOf(answer ? answer->Find("resultDontHave") : nullptr);
    bool needFull = false;
    for (const std::vector<SocialUser>* list : {&has, &dontHave})
        for (const SocialUser& user : *list)
            needFull = needFull || !user.lastLogin.has_value();
    mMyFriendsLoading[0] = std::move(has);
    mMyFriendsLoading[1] = std::move(dontHave);
    if (isPendingFriendsFetched())
        mEmptyFriendsList = isMyFriendsListEmpty() && isPendingFriendsEmpty();
    mSectionIsCollapsed.fill(false);
    mSectionIsCollapsed[kFriendsPendingRowsFlag] = true;
    if (!isMyFriendsListEmpty() || !isPendingFriendsEmpty() || mEmptyFriendsList) {
        copyMyFriendsLoadingToMyFriends();
        reloadData();
        synchingDone(nullptr);
        closeLoadingPopup();
    }
    stopObserving(kFriendsListRetrieved);
    if (needFull) {
        // The quick list lacks last logins: the full one follows and
        // replaces it through this same handler.
        observe(kFriendsListRetrieved, &KOTAN_FriendsViewController::handleMyFriendsRetrieved);
        KOTAN_DataManager::getSharedInstance()->fetchMyFriends();
    }
}

void KOTAN_FriendsViewController::handleSentInvitesRetrieved(const qf::Notification& notification)
{
    mMyFriendsLoading[2] = friendsUsersOf(friendsAnswerOf(notification, "fetchSentInvites"));
    if (isMyFriendsListFetched()) {
        mEmptyFriendsList = isMyFriendsListEmpty() && isPendingFriendsEmpty();
        copyMyFriendsLoadingToMyFriends();
        reloadData();
        synchingDone(nullptr);
        closeLoadingPopup();
    }
    stopObserving(kSentInvitesRetrieved);
}

void KOTAN_FriendsViewController::clearMyFriendsLoading()
{
    for (FriendList& list : mMyFriendsLoading)
        list.reset();
}

void KOTAN_FriendsViewController::copyMyFriendsLoadingToMyFriends() { mMyFriends = mMyFriendsLoading; }

void KOTAN_FriendsViewController::clearData()
{
    for (FriendList& list : mMyFriends)
        list.reset();
}

// --- the action row --------------------------------------------------------------------------

void KOTAN_FriendsViewController::feedClosed(const qf::ui::IndexPath&)
{
    mCurrSelRow.reset();
    if (isViewLoaded())
        mMainTableView()->reloadData();
}

void KOTAN_FriendsViewController::profilePressed(const qf::ui::IndexPath& path)
{
    if (const SocialUser* user = friendAt(path); user && mRootControllerDelegate)
        mRootControllerDelegate->goToFriendProfile(*user);
}

void KOTAN_FriendsViewController::dismissPressed(const qf::ui::IndexPath& path)
{
    const SocialUser* user = friendAt(path);
    if (!user)
        return;
    const SocialUser removed = *user;
    showLoadingPopup("KOTAN_FRIENDS_DELETING_FRIEND_STR");
    observe(kFriendDeleted, &KOTAN_FriendsViewController::handleFriendDeleted);
    KOTAN_DataManager::getSharedInstance()->deleteFriend(removed);
}

void KOTAN_FriendsViewController::handleFriendDeleted(const qf::Notification& notification)
{
    closeLoadingPopup();
    synchingDone(nullptr);
    const Value* deleted = friendsAnswerOf(notification, "deleteFriend:");
    stopObserving(kFriendDeleted);
    if (deleted && deleted->AsBool())
        leftTabPressed(nullptr);
    else
        KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(KOTAN_PopupMessageManager::kScreenPriority);
}

bool KOTAN_FriendsViewController::isCurrentGameChallengeable()
{
    KOTAN_DataManager* manager = KOTAN_DataManager::getSharedInstance();
    const std::optional<Value> game = manager->getGameInfoImmediate(manager->sdk().AppSellId());
    return !game || UnarchiveGameInfo(*game).m_isChallengeable;
}

void KOTAN_FriendsViewController::challengePressed(const qf::ui::IndexPath& path)
{
    const SocialUser* user = friendAt(path);
    if (!user)
        return;
    const SocialUser challenged = *user;
    KOTAN_DataManager* manager = KOTAN_DataManager::getSharedInstance();
    const std::optional<Value> game = manager->getGameInfoImmediate(manager->sdk().AppSellId());
    if (game && UnarchiveGameInfo(*game).m_isChallengeable) {
        SBExitKotanUI();
        const std::optional<SocialUser> current = manager->sdk().CurrentUser();
        const std::string challenger = current ? current->vnmobileUserId : std::string();
        if (friendsChallengeStarter())
            friendsChallengeStarter()(challenger, challenged.vnmobileUserId, -1, -1, "Friends_Page");
        else
            SBInitiateChallenge(challenger, challenged.vnmobileUserId, -1, -1, "Friends_Page");
        return;
    }
    showLoadingPopup("KOTAN_FRIENDS_SENDING_RECOMMENDATION_STR");
    observe(kGetItInviteSent, &KOTAN_FriendsViewController::handleGetItInviteSent);
    manager->sendGetItInvite(challenged.vnmobileUserId);
}

void KOTAN_FriendsViewController::handleGetItInviteSent(const qf::Notification& notification)
{
    closeLoadingPopup();
    synchingDone(nullptr);
    const Value* sent = friendsAnswerOf(notification, "sendGetItInvite:");
    stopObserving(kGetItInviteSent);
    if (sent && sent->AsBool())
        KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(
            KOTAN_TextOf("KOTAN_FRIENDS_RECOMMEND_SENT_STR"), std::nullopt, this, KOTAN_TextOf("KOTAN_LOGIN_OK_STR"),
            std::nullopt, KOTAN_PopupMessageManager::kScreenPriority);
    else
        KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(KOTAN_PopupMessageManager::kScreenPriority);
}

// --- popups ----------------------------------------------------------------------------------

void KOTAN_FriendsViewController::resultsLoadingCancelled()
{
    removeDataManagerObservers();
    KOTAN_DataManager::getSharedInstance()->cancelAllPendingNetworkRequests();
    closeLoadingPopup();
}

bool KOTAN_FriendsViewController::errorPopupClickedButtonAtIndex(int index)
{
    KOTAN_PopupMessageManager* popups = KOTAN_PopupMessageManager::getSharedInstance();
    popups->closePopupErrorMessage();
    rightTabPressed(mRightTabBtnView().get());
    if (index == 0) {
        // An OK after a Facebook search closes the popups like the other
        // searches' errors: an empty text-message composer is no answer.
        if (mSearchNetwork == 0 || mSearchNetwork == 1 || mSearchNetwork == 2 || mSearchNetwork == 3 ||
            mSearchNetwork == 5) {
            popups->closePopupErrorMessage();
        } else if (mRootControllerDelegate) {
            mRootControllerDelegate->openSMSClient(std::nullopt, std::nullopt);
        }
    } else if (index == 1) {
        if (mRootControllerDelegate)
            mRootControllerDelegate->openEmailClient(std::nullopt, std::nullopt);
    } else {
        popups->closePopupErrorMessage();
    }
    return true;
}

} // namespace zorb
