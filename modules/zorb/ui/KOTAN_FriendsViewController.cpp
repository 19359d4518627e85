/*
 * Drives a two-tab friends screen: the signed-in user's friends and sent invitations on one tab, a
 * search for people to add or invite on the other. A request registers an observer under a
 * notification name, asks the data manager, and goes on in a handler that drops the observer and
 * redraws. Friends and invitations are fetched separately and gathered in mMyFriendsLoading before
 * they are copied to mMyFriends, which the table reads. mCurrentTab and mSearchState decide what
 * is visible, while mSearchNetwork carries the chosen source through permission, login, search,
 * invitation and error popup.
 */
#include "zorb/ui/KOTAN_FriendsViewController.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/core/SwitchboardCalls.h"
#include "zorb/overlay/KOTANUIRootControllerDelegate.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/ui/KOTAN_CommonUserCell.h"
#include "zorb/ui/KOTAN_FriendAddInviteCell.h"
#include "zorb/ui/KOTAN_FRAFeedCell.h"
#include "zorb/ui/KOTAN_FriendSectionHeaderCell.h"
#include "zorb/ui/KOTAN_FriendsBlankCell.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_UpdateTableHeaderView.h"
#include "zorb/wire/ContentRecordArchive.h"
#include "zorb/wire/LinkRouter.h"

#include "qf/LogBuffer.h"
#include "viewkit/Button.h"
#include "viewkit/Composers.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>

namespace zorb {

namespace {

// Notification names, used both to register an observer and to remove it. Two requests that share
// a name cannot wait side by side, because observe() replaces the earlier handler.
constexpr const char* kFriendsListRetrieved = "DM_MY_FRIENDS_DATA_RETRIEVED";
constexpr const char* kSentInvitesRetrieved = "DM_FRIENDS_SENT_INVITES_RETRIEVED";
constexpr const char* kFriendDeleted = "DM_DELETE_FRIEND_FETCHED";
constexpr const char* kGetItInviteSent = "DM_GET_IT_INVITE_SENT";
constexpr const char* kFriendsSearchRetrieved = "DM_FRIENDS_SEARCH_RETRIEVED";
constexpr const char* kFriendsFriendAdded = "DM_ADD_FRIEND_FETCHED";
constexpr const char* kFriendsFacebookInvite = "DM_FACEBOOK_INVITE";
constexpr const char* kFriendsFacebookLogin = "DM_FB_LOGIN";
constexpr const char* kFriendsTemplateMessage = "DM_GET_TEMPLATE_MESSAGE";
// Not a notification name but the key under which a template's text sits in the answer. The
// contact, web-mail, email and text-message templates all come back under it.
constexpr const char* kFriendsTemplateAnswer = "fetchTemplateMessage:parameters:";
// Networks of a search.
enum FriendsSearchNetwork : int {
    // These values go to the data manager as they stand and are also compared as plain numbers in
    // errorPopupClickedButtonAtIndex, so renumbering one means changing both places.
    kFriendsSearchAddressBook = 0,
    kFriendsSearchPlatform = 1,
    kFriendsSearchFacebook = 2,
    kFriendsSearchWebMail = 3,
    kFriendsSearchInvitation = 5
};
// The two friend states this screen reads or writes: a result with no relation yet, and one whose
// request has been sent.
enum { kFriendsStatusNone = 0, kFriendsStatusPending = 2 };
// Telemetry: a search started, an add or invitation sent; key types.
constexpr int kFriendsSearchEvent = 80043;
constexpr int kFriendsInviteEvent = 80044;
constexpr int kFriendsTextKeyType = 15;
constexpr int kFriendsNoKeyType = 0;
// Compared with the root controller's UI mode. In this mode reloadData fits the frames to the
// content, and loadSearchView first puts the content frame back.
constexpr int kFriendsTabletMode = 2;
// The flag of the pending invitations' rows (list 2).
constexpr int kFriendsPendingRowsFlag = 5;
// The estimate of what lies above the pending rows starts with the headers.
constexpr float kFriendsAbovePendingStart = 90.0f;

qf::log::LogBuffer s_FriendsLog("zorb", nullptr, true, false);

// Held in a function-local static, which is built on first use, so a starter can be installed
// before this file's own globals are set up. One starter serves all instances of the screen.
KOTAN_FriendsViewController::ChallengeStarter& friendsChallengeStarter()
{
    static KOTAN_FriendsViewController::ChallengeStarter starter;
    return starter;
}

// Same arrangement as the challenge starter: one recorder for the process, empty until one is
// installed.
KOTAN_FriendsViewController::TelemetryRecorder& friendsTelemetryRecorder()
{
    static KOTAN_FriendsViewController::TelemetryRecorder recorder;
    return recorder;
}

// Turns an answer's list into shared results. A null or non-array value gives an empty vector, and
// entries that are not dictionaries are skipped, so the caller gets a list in every case.
std::vector<std::shared_ptr<KOTAN_SocialUserSearchResult>> friendsResultsOf(const Value* list)
{
    std::vector<std::shared_ptr<KOTAN_SocialUserSearchResult>> results;
    if (list && list->IsArray())
        for (const Value& entry : list->Elements())
            if (entry.IsDictionary())
                results.push_back(
                    std::make_shared<KOTAN_SocialUserSearchResult>(KOTAN_SocialUserSearchResult::fromValue(entry)));
    return results;
}

// Whether a yes-or-no answer says yes. The data layer answers "1" or "0"
// as text; a text reads as a number or a word would ("YES", "true", "1").
bool friendsAnswerIsTrue(const Value* answer)
{
    // No answer at all counts as a no, which lets the handlers pass on a failed lookup without
    // testing it first.
    if (!answer)
        return false;
    if (answer->GetKind() == Value::Kind::Bool)
        return answer->AsBool();
    if (answer->IsNumber())
        return answer->AsNumber() != 0.0;
    if (!answer->IsText())
        return false;
    const std::string& text = answer->AsText();
    size_t at = 0;
    // The cast matters: isspace is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    // Leading zeros are skipped so that the first other character decides. " -007" loses its
    // space, sign and zeros and is a yes by its 7; "0" runs out of characters and is a no; "no"
    // stops at n, which is not in the set.
    while (at < text.size() && text[at] == '0')
        ++at;
    // The bounds test has to come first. strchr also finds the string's terminating zero, so
    // without the test a text used up by the loops above, such as "0", would read as a yes.
    return at < text.size() && std::strchr("YyTt123456789", text[at]) != nullptr;
}

// A text of the answer; empty when it is none.
std::string friendsTextOf(const Value* answer) { return answer && answer->IsText() ? answer->AsText() : std::string(); }

const Value* friendsAnswerOf(const qf::Notification& notification, const char* key)
{
    // The pointer form of any_cast gives null instead of throwing when the notification carries
    // something other than a Value. A missing key and a missing payload therefore look the same to
    // the handlers.
    const Value* info = std::any_cast<Value>(&notification.userInfo);
    return info ? info->Find(key) : nullptr;
}

// Unlike friendsResultsOf, this decodes the array's entries without filtering, so the number of
// users equals the number of entries. A null or non-array list gives no users.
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
    // The search resumes behind the inserted value, so a value that itself contains the
    // placeholder is not replaced again without end. The placeholder must not be empty, since an
    // empty one matches at every position.
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

} // namespace

KOTAN_FriendsViewController::KOTAN_FriendsViewController() = default;

// The registered observers hold a bare pointer to this object, so they have to be gone before it
// is.
KOTAN_FriendsViewController::~KOTAN_FriendsViewController() { removeDataManagerObservers(); }

// Replaces the starter for the whole process, not for one screen. Installing an empty function
// brings back the SBInitiateChallenge path in challengePressed.
void KOTAN_FriendsViewController::setChallengeStarter(ChallengeStarter starter)
{
    friendsChallengeStarter() = std::move(starter);
}

void KOTAN_FriendsViewController::setTelemetryRecorder(TelemetryRecorder recorder)
{
    friendsTelemetryRecorder() = std::move(recorder);
}

// Sends an event with two typed values. A caller with just one value passes kFriendsNoKeyType and
// an empty text for the second.
void KOTAN_FriendsViewController::record(int event, int keyType1, const std::string& value1, int keyType2,
                                         const std::string& value2)
{
    // An installed recorder takes the place of the server log, and it is not given the time that
    // the log call receives.
    if (friendsTelemetryRecorder()) {
        friendsTelemetryRecorder()(event, keyType1, value1, keyType2, value2);
        return;
    }
    // Wall-clock time in seconds since the epoch, with the fraction kept.
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    LogVNServer(event, keyType1, value1, keyType2, value2, now);
}

void KOTAN_FriendsViewController::viewDidLoad()
{
    // The base runs first because the table and content views are used further down.
    KOTAN_TabsAndTableViewController::viewDidLoad();
    mSectionIsCollapsed.fill(false);
    mSearchState = 0;
    mIsSearchingFriends = false;
    mNetworkView = std::make_shared<KOTAN_FriendsNetworkSelectionTableView>();
    mNetworkView->initialize();
    mNetworkView->setMDelegate(this);
    // Without a root controller the mode counts as 0, here and in resetFrames.
    const int mode = mRootControllerDelegate ? mRootControllerDelegate->getKOTANUIMode() : 0;
    auto& table = *mMainTableView();
    // The table alone loses 10 points in most cases; mode 1, and mode 3 in landscape, shorten the
    // network and content views by 58 instead. For mode 3, and for mode 0 on a tall display,
    // resetFrames later sets fixed frames in place of these.
    if (mode != 1 && !(mode == 3 && KOTAN_UniversalUtilities::sharedInstance()->isLandscape())) {
        qf::ui::Rect frame = table.frame();
        frame.size.height -= 10.0f;
        table.setFrame(frame);
    } else {
        for (qf::ui::View* view : {mNetworkView->view().get(), mContentView().get()}) {
            qf::ui::Rect frame = view->frame();
            frame.size.height -= 58.0f;
            view->setFrame(frame);
        }
    }
    setRightTabNumber(0);
}

// Hands the appearance call on to the network view, then sets the frames again, since the mode or
// orientation may differ from when the view was loaded.
void KOTAN_FriendsViewController::viewWillAppear(bool animated)
{
    KOTAN_TabsAndTableViewController::viewWillAppear(animated);
    if (mNetworkView)
        mNetworkView->viewWillAppear(animated);
    resetFrames();
    dataSourceDidFinishLoadingNewData();
}

void KOTAN_FriendsViewController::resetFrames()
{
    // Asked before the view is loaded, this does nothing; viewWillAppear calls it again later.
    if (!isViewLoaded())
        return;
    KOTAN_UniversalUtilities& device = *KOTAN_UniversalUtilities::sharedInstance();
    const int mode = mRootControllerDelegate ? mRootControllerDelegate->getKOTANUIMode() : 0;
    float content = 0.0f;
    float table = 0.0f;
    float selection = 0.0f;
    // Landscape in mode 3 is the one case where the network view is shorter than the table, 281
    // against 291. In the other fixed layouts both have the same height.
    if (mode == 3 && device.isLandscape()) {
        content = 296.0f;
        table = 291.0f;
        selection = 281.0f;
    } else if (mode == 3 || (mode == 0 && device.isTallDisplay())) {
        // A tall display adds its extra height to the content and the table alike. With a delta of
        // 10 the content becomes 364 and the table and network view 349; without one they are 354
        // and 339.
        const float delta = device.isTallDisplay() ? device.getTallDisplayHeightDelta() : 0.0f;
        content = 354.0f + delta;
        table = 339.0f + delta;
        selection = table;
    } else {
        // The other modes keep the frames their layouts gave.
        return;
    }
    mContentView()->setFrame(qf::ui::MakeRect(0, 53, 320, content));
    mMainTableView()->setFrame(qf::ui::MakeRect(0, 0, 320, table));
    if (mNetworkView)
        mNetworkView->view()->setFrame(qf::ui::MakeRect(0, 0, 320, selection));
}

std::string KOTAN_FriendsViewController::getNavTitle() { return KOTAN_TextOf("KOTAN_CAT_FRIENDS_STR"); }
std::string KOTAN_FriendsViewController::getLeftTabName() { return KOTAN_TextOf("KOTAN_FRIENDS_MY_FRIENDS_TAB_STR"); }
std::string KOTAN_FriendsViewController::getRightTabName() { return KOTAN_TextOf("KOTAN_FRIENDS_ADD_FRIENDS_TAB_STR"); }

void KOTAN_FriendsViewController::resumingView()
{
    // Draws what is already held before new data is asked for, so the screen is not blank while
    // the fetch runs.
    reloadData();
    reloadTableViewDataSource(true);
}

void KOTAN_FriendsViewController::orientationChanged()
{
    // The base goes first so that the frames set by resetFrames are the last ones applied.
    KOTAN_TabsAndTableViewController::orientationChanged();
    resetFrames();
}

// Leaves the screen in the state it should reopen in. An outstanding search or a shown result list
// goes back to the network choice through rightTabPressed, which also drops the results.
void KOTAN_FriendsViewController::closingView()
{
    KOTANUIViewController::closingView();
    closeLoadingPopup();
    if (mIsSearchingFriends) {
        // An outstanding search may have an error popup or the web-mail login view open, so both
        // are closed before the tab is reset.
        KOTAN_PopupMessageManager::getSharedInstance()->closePopupErrorMessage();
        gmailLoginCancelSelected();
        rightTabPressed(mRightTabBtnView().get());
        mIsSearchingFriends = false;
    } else if (mSearchState == 1) {
        rightTabPressed(mRightTabBtnView().get());
    }
    // Comes last, so that an observer registered by one of the steps above is removed as well.
    removeDataManagerObservers();
}

void KOTAN_FriendsViewController::reloadData()
{
    // The selection is a section and row, not a friend. After a reload the same path may belong to
    // someone else, so the open action row is closed.
    mCurrSelRow.reset();
    if (!isViewLoaded())
        return;
    mMainTableView()->reloadData();
    // The other modes are done once the table is reloaded; the rest fits frames for the tablet.
    if (!mRootControllerDelegate || mRootControllerDelegate->getKOTANUIMode() != kFriendsTabletMode)
        return;
    // On a tablet the overlay's background grows with what the tab shows:
    // the network choice, or the table's rows below the content's top.
    KOTANUIRootControllerDelegate& root = *mRootControllerDelegate;
    // resizeView is told the wanted height and answers with the background height it gives, from
    // which the frames below are worked out.
    const float navBar = root.getNavBarHeight();
    float background = 0.0f;
    if (mCurrentTab == 1 && mSearchState == 0) {
        if (!mNetworkView)
            return;
        qf::ui::Rect selection = mNetworkView->view()->frame();
        background = root.resizeView(selection.size.height);
        // No background to fit: the frames the layouts gave stay, rather
        // than a view of no or negative height.
        if (background <= 0.0f || background - 58.0f - navBar + 22.0f <= 0.0f)
            return;
        // With a background of 400 and a navigation bar of 44, the network view becomes 400 - 58 -
        // 44 + 22 = 320 high.
        selection.size.height = background - 58.0f - navBar + 22.0f;
        mNetworkView->view()->setFrame(selection);
    } else {
        // The height above the first row: the navigation bar plus the content view's own offset.
        // With a bar of 44 and an offset of 53, rows 500 high ask for 597, and if that is granted
        // the content becomes 597 - 97 + 22 = 522 high.
        const float top = mContentView()->frame().origin.y + navBar;
        background = root.resizeView(mMainTableView()->contentSize().height + top);
        if (background <= 0.0f || background - top + 22.0f <= 0.0f)
            return;
        qf::ui::Rect content = mContentView()->frame();
        content.size.height = background - top + 22.0f;
        mContentView()->setFrame(content);
        mMainTableView()->setFrame(qf::ui::MakeRect(content.origin.x, 0, content.size.width, content.size.height));
    }
    // The screen's own view fills the background below the navigation bar. The early returns above
    // skip this too, so the frames change together or not at all.
    qf::ui::Rect own = view()->frame();
    own.size.height = background - navBar;
    view()->setFrame(own);
}

// --- the table -----------------------------------------------------------------------------

const KOTAN_FriendsViewController::FriendList& KOTAN_FriendsViewController::listOfSection(int section) const
{
    // The method returns a reference, so the unset list for a section out of range has to outlive
    // the call.
    static const FriendList none;
    // A list takes two sections, an even one for its header and the odd one after it for its rows.
    // Sections 0 and 1 give list 0, and sections 4 and 5 give list 2.
    const int list = section / 2;
    return list >= 0 && list < 3 ? mMyFriends[list] : none;
}

// Gives null for an unset list or a row past its end, which can happen when a cell passes back a
// path from before a reload. The pointer leads into mMyFriends and is good only until that list is
// replaced, so callers that start a request copy the user first.
const SocialUser* KOTAN_FriendsViewController::friendAt(const qf::ui::IndexPath& path) const
{
    const FriendList& list = listOfSection(path.section);
    if (!list || path.row < 0 || path.row >= static_cast<int>(list->size()))
        return nullptr;
    return &(*list)[path.row];
}

// Two sections for a list: two result lists make 4, three friend lists make 6. The notice for a
// user without friends is a single section of its own.
int KOTAN_FriendsViewController::numberOfSectionsInTableView(qf::ui::TableView&)
{
    if (mCurrentTab == 1)
        return 4;
    return mEmptyFriendsList ? 1 : 6;
}

int KOTAN_FriendsViewController::tableViewNumberOfRowsInSection(qf::ui::TableView&, int section)
{
    // The one row here is the blank cell that tableViewCellForRowAtIndexPath builds under the same
    // condition. The two tests have to stay alike.
    if (mCurrentTab == 0 && mEmptyFriendsList)
        return 1;
    if (mCurrentTab == 1) {
        if (section < 0 || section >= 4)
            return 0;
        const ResultList& results = mSearchResults[section / 2];
        const int entries = results ? static_cast<int>(results->size()) : 0;
        // A header is a single row, present while its list has entries, so an empty list shows no
        // header either.
        if (section % 2 == 0)
            return entries > 0 ? 1 : 0;
        // The collapse flag is stored under the odd rows section. Collapsing a list of 3 turns its
        // 3 rows into 0, while the header section still reports 1 and can be tapped to open it
        // again.
        return mSectionIsCollapsed[section] ? 0 : entries;
    }
    if (mCurrentTab != 0 || section < 0 || section >= 6)
        return 0;
    const FriendList& list = listOfSection(section);
    if (section % 2 == 0)
        return count(list) > 0 ? 1 : 0;
    return mSectionIsCollapsed[section] ? 0 : count(list);
}

float KOTAN_FriendsViewController::heightForRowAtIndexPath(qf::ui::TableView&, qf::ui::IndexPath path)
{
    // An opened action row is as high as a plain friend row. The scroll estimate in
    // didSelectRowAtIndexPath relies on that when it multiplies the row height by the list's
    // count.
    return path.section % 2 == 0 ? kHeaderHeight : kFriendRowHeight;
}

std::string KOTAN_FriendsViewController::lastLoginText(const SocialUser& user)
{
    return KOTAN_TextOf("KOTAN_FRIENDS_LAST_LOGIN_STR") + " " +
           KOTAN_DataManager::getSharedInstance()->getLastLoginString(user.lastLogin);
}

// Builds the friends tab's cells: the blank notice, a section header, the action row for the
// selected friend, or a plain friend row. The search tab has its own builder. A path that no
// longer matches the lists gives null.
std::shared_ptr<qf::ui::TableViewCell> KOTAN_FriendsViewController::tableViewCellForRowAtIndexPath(
    qf::ui::TableView& table, qf::ui::IndexPath path)
{
    if (mCurrentTab == 1)
        return loadFriendsSearchResultTableView(table, path);
    if (mCurrentTab != 0)
        return nullptr;
    // The pointer argument serves only to name the cell type and is null at the calls below. The
    // second value tells whether the cell came from the table's queue, since a recycled one still
    // carries what its last row set.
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
        // An unset game name becomes an empty text, so the placeholder disappears from the title
        // instead of being shown.
        const std::string game = KOTAN_DataManager::getSharedInstance()->gameName().value_or("");
        const int which = path.section / 2;
        if (which == 0)
            cell->setTitle(friendsReplaced(KOTAN_TextOf("KOTAN_FRIENDS_FRIENDS_WHO_HAVE_STR"), "%GAMENAME%", game));
        else if (which == 1)
            cell->setTitle(friendsReplaced(KOTAN_TextOf("KOTAN_FRIENDS_FRIENDS_WHO_DONT_HAVE_STR"), "%GAMENAME%", game));
        else
            cell->setTitle(KOTAN_TextOf("KOTAN_FRIENDS_PENDINGINVITES_STR"));
        cell->setCounterValue(count(list));
        // The flag belongs to the rows section that follows the header, hence the + 1;
        // didSelectRowAtIndexPath toggles the same index.
        cell->setIsCollapsed(mSectionIsCollapsed[path.section + 1]);
        cell->setMIndexPath(path);
        cell->setMDelegate(this);
        return cell;
    }
    const SocialUser* user = friendAt(path);
    if (!user)
        return nullptr;
    // The selected friend's row is drawn as an action cell in place. No row is added, so the row
    // counts stay the same.
    if (mCurrSelRow && mCurrSelRow->row == path.row && mCurrSelRow->section == path.section) {
        auto [cell, reused] = reuse(static_cast<KOTAN_FriendActionCell*>(nullptr));
        if (!cell)
            return nullptr;
        // Some setters below run only for certain friends, such as the challenge text and the
        // challengeable flag. A recycled cell is therefore initialized again, or it could keep
        // those settings from the friend it showed before.
        if (reused)
            cell->initialize();
        cell->setUserName(user->getDisplayname());
        cell->setMIsAppUser(user->is_app_user);
        const bool challengeable = isCurrentGameChallengeable();
        if (!challengeable)
            cell->setChallengeText(KOTAN_TextOf("KOTAN_FRIENDS_RECOMMEND_STR"));
        // The challengeable flag is passed on just for friends who are app users themselves; for
        // the others the cell keeps its initialized value.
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
    // The picture is set when the data manager can answer at once with a user whose avatar has
    // been fetched. Otherwise the row is shown without a URL from here.
    if (std::optional<SocialUser> cached = KOTAN_DataManager::getSharedInstance()->getUserImmediateByNodusId(user->nodusId);
        cached && cached->isAvatarFetched)
        cell->setIconUrl(cached->avatar.imageUrl);
    cell->setMIndexPath(path);
    cell->setMDelegate(this);
    // Sections 1 and 3 hold friends, section 5 the pending invitations. didSelectRowAtIndexPath
    // ignores section 5 as well, so the two rules match.
    cell->setSelectable(path.section == 1 || path.section == 3);
    return cell;
}

// A tap on a header folds or unfolds the rows after it; a tap on a friend opens that friend's
// action row and thereby closes the one open before.
void KOTAN_FriendsViewController::didSelectRowAtIndexPath(qf::ui::TableView& table, qf::ui::IndexPath path)
{
    if (mCurrentTab == 0 && mEmptyFriendsList)
        return;
    if (path.section % 2 == 0) {
        // Keeps the flag index inside the array, whatever section the table passes in.
        if (path.section + 1 >= kCollapseFlags)
            return;
        mSectionIsCollapsed[path.section + 1] = !mSectionIsCollapsed[path.section + 1];
        // This also clears the current selection, so folding a section closes an open action row.
        reloadData();
        // Opening the pending list, the lowest one, may show its rows below the visible part, so
        // the table is scrolled when the content above it is too high.
        if (path.section == 4 && !mSectionIsCollapsed[kFriendsPendingRowsFlag]) {
            float above = kFriendsAbovePendingStart;
            // Collapsed lists add nothing to the estimate. With 6 friends in an open first list
            // and the second collapsed, it is 90 plus six row heights.
            if (!mSectionIsCollapsed[1])
                above = kFriendsAbovePendingStart + kFriendRowHeight * static_cast<float>(count(mMyFriends[0]));
            if (!mSectionIsCollapsed[3])
                above += kFriendRowHeight * static_cast<float>(count(mMyFriends[1]));
            // While the estimate fits in the table's frame the offset is left alone.
            if (above > table.frame().size.height) {
                const qf::ui::Point offset = table.contentOffset();
                table.setContentOffset(qf::ui::Point{offset.x, offset.y + kPendingScroll}, true);
            }
        }
        return;
    }
    if (path.section == kFriendsPendingRowsFlag)
        return;
    // Tapping the open action row does nothing; it is closed through feedClosed or by a reload.
    if (mCurrSelRow && mCurrSelRow->row == path.row && mCurrSelRow->section == path.section)
        return;
    mPrevSelRow = mCurrSelRow;
    mCurrSelRow = path;
    // The table is reloaded directly. Going through this class's reloadData would clear
    // mCurrSelRow, and the action row just chosen would not appear.
    if (mCurrentTab == 0)
        table.reloadData();
}

// Drag events reach the base only on the friends tab, so a drag on the search tab does not drive
// the base's handling. The two methods below follow the same rule.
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
    // The cache has to be cleared before this call, since the base may start the reload from
    // within it.
    KOTAN_TabsAndTableViewController::scrollViewDidEndDragging(scrollView, willDecelerate);
}

// --- tabs ------------------------------------------------------------------------------------

void KOTAN_FriendsViewController::showFriendFinder() { rightTabPressed(mRightTabBtnView().get()); }

// Besides answering the tab, this is the way back to a fresh network choice: closing the screen,
// the back tab and the error popup all call it. It drops lists and results but does not cancel
// requests.
void KOTAN_FriendsViewController::rightTabPressed(qf::ui::Button* sender)
{
    KOTAN_TabsAndTableViewController::rightTabPressed(sender);
    setEditBackTabState(0);
    dataSourceDidFinishLoadingNewData();
    mUpdateHeaderView()->setHidden(true);
    // Set before reloadData, which picks the tablet layout by the tab. loadSearchView also has to
    // come first there, because it puts mSearchState back to 0.
    mCurrentTab = 1;
    clearData();
    loadSearchView();
    reloadData();
}

// Switches to the friends tab and loads it anew. Without a signed-in user the tab is not switched
// and a sign-in popup is shown instead. A successful friend deletion also comes through here to
// refresh the lists.
void KOTAN_FriendsViewController::leftTabPressed(qf::ui::Button* sender)
{
    KOTAN_TabsAndTableViewController::leftTabPressed(sender);
    if (KOTAN_DataManager::getSharedInstance()->isUserLoggedIn()) {
        // Closes the web-mail login view if it is open and puts the search network back to its
        // default.
        gmailLoginCancelSelected();
        setEditBackTabState(0);
        // Tested before mSearchState is zeroed below: state 0 means the network choice is still on
        // screen, whereas shown results have already taken it off.
        if (mSearchState == 0)
            unloadSearchView();
        clearData();
        // Both mode fields have to be set before the two reload calls, which choose their work by
        // them.
        mCurrentTab = 0;
        mSearchState = 0;
        reloadData();
        mUpdateHeaderView()->setHidden(false);
        mUpdateHeaderView()->setMLastUpdateDate(KOTAN_UpdateTableHeaderView::now());
        reloadTableViewDataSource(true);
    } else if (mRootControllerDelegate) {
        mRootControllerDelegate->showPopupRequiredSignIn();
    }
    // Runs for a refused press too, so the network view's entries are reset whether or not the tab
    // changes.
    resetInfoForPrivacy();
}

// --- loading ---------------------------------------------------------------------------------

void KOTAN_FriendsViewController::observe(const std::string& name,
                                          void (KOTAN_FriendsViewController::*handler)(const qf::Notification&))
{
    // Removing the earlier observer first leaves at most one for a name, so asking twice does not
    // run a handler twice, and a new handler takes over from the old one.
    stopObserving(name);
    // The callback captures this without owning it. That is why closing the screen and destroying
    // it both remove the observers.
    mObservers[name] = qf::NotificationCenter::defaultCenter().addObserver(
        name, [this, handler](const qf::Notification& notification) { (this->*handler)(notification); });
}

void KOTAN_FriendsViewController::stopObserving(const std::string& name)
{
    auto found = mObservers.find(name);
    // A name that is not being waited for is ignored, so handlers and cleanup may call this
    // without checking.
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
    // The search tab gets no popup from here, because goToSearchResult shows its own.
    if (showLoading && mCurrentTab != 1 && mSearchState != 1)
        showLoadingPopup("KOTAN_PROFILE_SETTINGS_LOADING_STR");
    if (mCurrentTab == 0) {
        KOTAN_DataManager* manager = KOTAN_DataManager::getSharedInstance();
        // The observer is registered before the request, here and in the other fetches, so that an
        // answer that comes quickly still finds its handler.
        observe(kFriendsListRetrieved, &KOTAN_FriendsViewController::handleMyFriendsRetrieved);
        // Allows this load one follow-up fetch of the full list. It is cleared before the batch is
        // asked for, since the handler reads it.
        mFullFriendsFetchAsked = false;
        manager->fetchMyFriendsBatch();
        observe(kSentInvitesRetrieved, &KOTAN_FriendsViewController::handleSentInvitesRetrieved);
        manager->fetchSentInvites();
    } else if (mCurrentTab == 1 && mSearchState == 1) {
        // The last search runs again, a web-mail one with its password.
        goToSearchResult(mPreviousSearchParameters);
    }
    clearMyFriendsLoading();
}

// Takes the two friend lists, those who have the game and those who don't, and shows them as soon
// as there is something to show. The answers for friends and sent invitations may come in either
// order, so this handler and handleSentInvitesRetrieved both can finish the load.
void KOTAN_FriendsViewController::handleMyFriendsRetrieved(const qf::Notification& notification)
{
    const Value* answer = friendsAnswerOf(notification, "fetchMyFriends");
    std::vector<SocialUser> has = friendsUsersOf(answer ? answer->Find("resultHas") : nullptr);
    std::vector<SocialUser> dontHave = friendsUsersOf(answer ? answer->Find("resultDontHave") : nullptr);
    bool needFull = false;
    // One friend without a last login, in either list, is enough to ask for the full list.
    for (const std::vector<SocialUser>* list : {&has, &dontHave})
        for (const SocialUser& user : *list)
            needFull = needFull || !user.lastLogin.has_value();
    mMyFriendsLoading[0] = std::move(has);
    mMyFriendsLoading[1] = std::move(dontHave);
    // Whether the user has no one at all can be decided only once the invitations are in as well;
    // until then the flag keeps its value.
    if (isPendingFriendsFetched())
        mEmptyFriendsList = isMyFriendsListEmpty() && isPendingFriendsEmpty();
    // The friends are unfolded and the pending invitations folded when a friend list arrives,
    // which also undoes folding done by the user in the meantime.
    mSectionIsCollapsed.fill(false);
    mSectionIsCollapsed[kFriendsPendingRowsFlag] = true;
    // With no friends and the invitations still outstanding there may be nothing to show yet. The
    // loading popup then stays, and handleSentInvitesRetrieved closes it.
    if (!isMyFriendsListEmpty() || !isPendingFriendsEmpty() || mEmptyFriendsList) {
        copyMyFriendsLoadingToMyFriends();
        reloadData();
        synchingDone(nullptr);
        closeLoadingPopup();
    }
    stopObserving(kFriendsListRetrieved);
    // The flag ends the chain. A friend who has no last login even in the full list would
    // otherwise make its answer ask for the same list again without end.
    if (needFull && !mFullFriendsFetchAsked) {
        // The quick list lacks last logins: the full one follows and
        // replaces it through this same handler, once per load.
        mFullFriendsFetchAsked = true;
        // Needed because the observer was removed just above.
        observe(kFriendsListRetrieved, &KOTAN_FriendsViewController::handleMyFriendsRetrieved);
        KOTAN_DataManager::getSharedInstance()->fetchMyFriends();
    }
}

void KOTAN_FriendsViewController::handleSentInvitesRetrieved(const qf::Notification& notification)
{
    mMyFriendsLoading[2] = friendsUsersOf(friendsAnswerOf(notification, "fetchSentInvites"));
    // If the invitations arrive first they wait in mMyFriendsLoading, and handleMyFriendsRetrieved
    // copies them along with the friends.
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
    // The lists are unset rather than emptied. The handlers store a list even for an answer with
    // nobody in it, so an unset one means that no answer has come.
    for (FriendList& list : mMyFriendsLoading)
        list.reset();
}

// A copy, not a move: the later answer, or the full friend list, copies all three lists again, and
// the ones already gathered must still be there.
void KOTAN_FriendsViewController::copyMyFriendsLoadingToMyFriends() { mMyFriends = mMyFriendsLoading; }

void KOTAN_FriendsViewController::clearData()
{
    // Drops what the tables show, after which they report no rows. mMyFriendsLoading is left
    // alone, and pointers obtained from friendAt no longer hold after this.
    for (FriendList& list : mMyFriends)
        list.reset();
    if (mNetworkView)
        mNetworkView->resetTableView();
    for (ResultList& list : mSearchResults)
        list.reset();
}

// --- the action row --------------------------------------------------------------------------

void KOTAN_FriendsViewController::feedClosed(const qf::ui::IndexPath&)
{
    // Closes the action row by reloading with no row selected.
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
    // Copied because friendAt points into a list that a late answer or a reload may replace.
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
    // After a deletion the friends tab is loaded again from the data manager instead of taking the
    // row out here, so headers, counts and the blank notice follow from the new lists.
    if (friendsAnswerIsTrue(deleted))
        leftTabPressed(nullptr);
    else
        KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(KOTAN_PopupMessageManager::kScreenPriority);
}

bool KOTAN_FriendsViewController::isCurrentGameChallengeable()
{
    KOTAN_DataManager* manager = KOTAN_DataManager::getSharedInstance();
    const std::optional<Value> game = manager->getGameInfoImmediate(manager->sdk().AppSellId());
    // When the data manager has no information on the game at hand, the answer is yes.
    return !game || UnarchiveGameInfo(*game).m_isChallengeable;
}

void KOTAN_FriendsViewController::challengePressed(const qf::ui::IndexPath& path)
{
    const SocialUser* user = friendAt(path);
    if (!user)
        return;
    // The copy also outlives the exit from the UI below, after which the screen's lists may be
    // gone.
    const SocialUser challenged = *user;
    KOTAN_DataManager* manager = KOTAN_DataManager::getSharedInstance();
    const std::optional<Value> game = manager->getGameInfoImmediate(manager->sdk().AppSellId());
    // A challenge needs the game's information to be present and to allow it. In the other cases,
    // missing information included, the friend is sent a recommendation.
    if (game && UnarchiveGameInfo(*game).m_isChallengeable) {
        // The overlay is left before the challenge starts. The steps after it work with local
        // copies and the shared manager and touch no member of this screen.
        SBExitKotanUI();
        const std::optional<SocialUser> current = manager->sdk().CurrentUser();
        // With no current user the challenger's id is an empty text.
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
    // A success is announced through the same popup call as an error, with its own text and an OK
    // button. The failure form passes no text of its own.
    if (friendsAnswerIsTrue(sent))
        KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(
            KOTAN_TextOf("KOTAN_FRIENDS_RECOMMEND_SENT_STR"), std::nullopt, this, KOTAN_TextOf("KOTAN_LOGIN_OK_STR"),
            std::nullopt, KOTAN_PopupMessageManager::kScreenPriority);
    else
        KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(KOTAN_PopupMessageManager::kScreenPriority);
}

// --- popups ----------------------------------------------------------------------------------

void KOTAN_FriendsViewController::resultsLoadingCancelled()
{
    // The search stays marked as outstanding until the screen closes.
    mSearchState = 0;
    // The observers go before the requests are cancelled, so that an answer posted by the
    // cancellation reaches no handler of this screen.
    removeDataManagerObservers();
    KOTAN_DataManager::getSharedInstance()->cancelAllPendingNetworkRequests();
    closeLoadingPopup();
}

// Handles a button of the error popup. Whichever was pressed, the popup is closed and the network
// choice comes back first; what follows depends on the button and on mSearchNetwork.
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
            // Asking again after a web-mail search starts at connectToNetwork, so the permission
            // view comes before the login view, as it did the first time.
            popups->closePopupErrorMessage();
            // A failed or incomplete web-mail login is asked again.
            if (mSearchNetwork == kFriendsSearchWebMail)
                connectToNetwork(kFriendsSearchWebMail);
        } else if (mRootControllerDelegate) {
            // Reached for a network number outside the five tested above.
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

// --- the Add Friends tab ------------------------------------------------------------------

void KOTAN_FriendsViewController::showScreenError(const char* messageKey, const char* buttonKey)
{
    KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(
        KOTAN_TextOf("KOTAN_ERROR_ERROR_TITLE_STR"), KOTAN_TextOf(messageKey), this, KOTAN_TextOf(buttonKey),
        std::nullopt, KOTAN_PopupMessageManager::kScreenPriority);
}

void KOTAN_FriendsViewController::loadSearchView()
{
    // The table and the network view take turns in the content view: this hides the one and adds
    // the other, and unloadSearchView does the reverse.
    mMainTableView()->setHidden(true);
    // On a tablet reloadData may have fitted the content view to a table of another height, so it
    // gets its starting frame again before the network view goes in.
    if (mRootControllerDelegate && mRootControllerDelegate->getKOTANUIMode() == kFriendsTabletMode)
        mContentView()->setFrame(qf::ui::MakeRect(0, 53, 320, 354));
    if (mNetworkView)
        mContentView()->addSubview(mNetworkView->view());
    mSearchState = 0;
}

void KOTAN_FriendsViewController::unloadSearchView()
{
    mMainTableView()->setHidden(false);
    if (mNetworkView && mNetworkView->isViewLoaded())
        mNetworkView->view()->removeFromSuperview();
}

// Names the search source for telemetry. The platform search and the invitation search have no
// case of their own and share the default.
std::string KOTAN_FriendsViewController::getSearchNetworkString(int network)
{
    switch (network) {
    case kFriendsSearchAddressBook: return "Contacts";
    case kFriendsSearchFacebook: return "Facebook";
    case kFriendsSearchWebMail: return "Google";
    default: return "Manual Input";
    }
}

void KOTAN_FriendsViewController::resetInfoForPrivacy()
{
    if (mNetworkView)
        mNetworkView->resetInfoForPrivacy();
}

// A search by name needs neither permission nor login, so it goes straight to goToSearchResult.
void KOTAN_FriendsViewController::searchFriend(const std::string& text)
{
    mSearchNetwork = kFriendsSearchPlatform;
    Value parameters = Value::MakeDictionary();
    parameters.SetText("username", text);
    goToSearchResult(parameters);
}

void KOTAN_FriendsViewController::networkSearchVeloraError()
{
    // Stored so that OK in the popup falls into the branch that just closes it; a web-mail search
    // left in the field would bring up its permission view.
    mSearchNetwork = kFriendsSearchPlatform;
    KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(
        KOTAN_TextOf("KOTAN_ERROR_ERROR_TITLE_STR"), KOTAN_TextOf("KOTAN_ERROR_SEARCH_STRING_RESTRICTIONS_STR"), this,
        KOTAN_TextOf("KOTAN_LOGIN_OK_STR"), std::nullopt, KOTAN_PopupMessageManager::kScreenPriority);
}

// Starts a search that needs consent. Facebook logs in first and goes on in handleFBLogin. The
// address book and web mail show the permission view and go on in continueContactsPermission. For
// other networks the number is stored and nothing else happens.
void KOTAN_FriendsViewController::connectToNetwork(int network)
{
    mSearchNetwork = network;
    if (network == kFriendsSearchFacebook) {
        observe(kFriendsFacebookLogin, &KOTAN_FriendsViewController::handleFBLogin);
        KOTAN_DataManager::getSharedInstance()->fbLogin();
        return;
    }
    if (network != kFriendsSearchAddressBook && network != kFriendsSearchWebMail)
        return;
    if (!mRootControllerDelegate)
        return;
    // The view is shown first and given its title and message at the end of the method.
    mRootControllerDelegate->showContactsPermissionView(this);
    // The popup shows the string table's texts, whatever the server's
    // templates said.
    std::string title;
    std::string message;
    if (network == kFriendsSearchAddressBook) {
        mContactsAccessPermissionTitle = KOTAN_TextOf("KOTAN_FRIEND_PERMISSION_CONTACTS_TITLE_STR");
        mContactsAccessPermissionMessage = KOTAN_TextOf("KOTAN_FRIEND_PERMISSION_CONTACTS_STR");
        title = mContactsAccessPermissionTitle;
        message = mContactsAccessPermissionMessage;
    } else {
        mGmailAccessPermissionTitle = KOTAN_TextOf("KOTAN_FRIEND_PERMISSION_GOOGLE_TITLE_STR");
        mGmailAccessPermissionMessage = KOTAN_TextOf("KOTAN_FRIEND_PERMISSION_GOOGLE_STR");
        title = mGmailAccessPermissionTitle;
        message = mGmailAccessPermissionMessage;
    }
    mRootControllerDelegate->setContactsPermissionViewTitle(title);
    mRootControllerDelegate->setContactsPermissionViewMessage(message);
}

void KOTAN_FriendsViewController::handleFBLogin(const qf::Notification& notification)
{
    const Value* loggedIn = friendsAnswerOf(notification, "fbLogin");
    stopObserving(kFriendsFacebookLogin);
    // A failed login ends the flow without a word.
    if (friendsAnswerIsTrue(loggedIn))
        goToSearchResult(std::nullopt);
}

void KOTAN_FriendsViewController::continueContactsPermission()
{
    // The permission view does not say which source it asked about, so mSearchNetwork, stored by
    // connectToNetwork, decides. Web mail still needs a name and password, and its search starts
    // in gmailLoginDoneSelected.
    if (mSearchNetwork == kFriendsSearchAddressBook)
        goToSearchResult(std::nullopt);
    else if (mSearchNetwork == kFriendsSearchWebMail && mRootControllerDelegate)
        mRootControllerDelegate->showGmailLoginView(this);
}

void KOTAN_FriendsViewController::cancelContactsPermission()
{
    if (mRootControllerDelegate)
        mRootControllerDelegate->enableButtonsAfterLoading();
}

void KOTAN_FriendsViewController::gmailLoginDoneSelected(const std::string& userName, const std::string& password)
{
    // Both fields are required. The check comes before the login view is closed, so a missing
    // entry shows an error and no search starts.
    if (userName.empty() || password.empty()) {
        showScreenError("KOTAN_ERROR_USERNAME_PASSWORD_REQUIRED_STR", "KOTAN_NEWS_DISMISS_STR");
        return;
    }
    if (mRootControllerDelegate)
        mRootControllerDelegate->closeGmailLoginView();
    Value parameters = Value::MakeDictionary();
    parameters.SetText("username", userName);
    parameters.SetText("password", password);
    goToSearchResult(parameters);
}

void KOTAN_FriendsViewController::gmailLoginCancelSelected()
{
    if (mRootControllerDelegate)
        mRootControllerDelegate->closeGmailLoginView();
    // Forgets the web-mail choice, so that a later error popup does not ask for the login again.
    mSearchNetwork = kFriendsSearchPlatform;
}

void KOTAN_FriendsViewController::editBackTabPressed(qf::ui::Button*)
{
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupErrorMessage();
    rightTabPressed(mRightTabBtnView().get());
}

// Common end of the search paths. It marks a search as outstanding, shows the loading popup,
// records the event and asks the data manager; handleSearchResultsRetrieved takes the answer.
void KOTAN_FriendsViewController::goToSearchResult(const std::optional<Value>& parameters)
{
    // Kept so that reloadTableViewDataSource can repeat the search. On such a repeat the argument
    // refers to this same member, so it must not be cleared before the request below has read it.
    mPreviousSearchParameters = parameters;
    mSectionIsCollapsed.fill(false);
    mCurrSelRow.reset();
    mSearchState = 1;
    // Tells the result handler that its answer is wanted, and closingView that there is a search
    // to abandon.
    mIsSearchingFriends = true;
    showLoadingPopup("KOTAN_ERROR_RESULTS_LOADING_STR");
    record(kFriendsSearchEvent, kFriendsTextKeyType, getSearchNetworkString(mSearchNetwork), kFriendsNoKeyType, std::string());
    observe(kFriendsSearchRetrieved, &KOTAN_FriendsViewController::handleSearchResultsRetrieved);
    // A search without parameters, as for Facebook and the address book, sends an empty
    // dictionary.
    KOTAN_DataManager::getSharedInstance()->fetchSearchFriendsResult(mSearchNetwork,
                                                                      parameters.value_or(Value::MakeDictionary()));
}

void KOTAN_FriendsViewController::handleSearchResultsRetrieved(const qf::Notification& notification)
{
    synchingDone(nullptr);
    // If no search is marked as outstanding, the answer is dropped, and just the popup and the
    // observer are cleaned up.
    if (mIsSearchingFriends) {
        closeLoadingPopup();
        clearData();
        const Value* result = friendsAnswerOf(notification, "fetchSearchFriendsResult:parameters:");
        const bool isMap = result && result->IsDictionary();
        // friendsResultsOf gives a vector even for a missing list, so both entries are set from
        // here on and can be dereferenced below.
        mSearchResults[0] = friendsResultsOf(isMap ? result->Find("resultInKotan") : nullptr);
        mSearchResults[1] = friendsResultsOf(isMap ? result->Find("resultNotInKotan") : nullptr);
        const bool noResults = mSearchResults[0]->empty() && mSearchResults[1]->empty();
        // The presence of the key is what counts; its value is not looked at.
        const bool loginFailed = isMap && result->Find("googleContactsError") != nullptr;
        // A web-mail login error matters only when nothing was found. If people were found despite
        // it, they are shown.
        if (noResults && mSearchNetwork == kFriendsSearchWebMail && loginFailed) {
            showScreenError("KOTAN_STRING_GMAIL_AUTH_FAILED_STR", "KOTAN_NEWS_DISMISS_STR");
            // Back to the network choice, whose view has not been taken off yet at this point.
            mSearchState = 0;
        } else {
            // A request sent but not yet answered shows as pending, whatever
            // the search said of the person.
            const std::vector<SocialUser> invites = friendsUsersOf(friendsAnswerOf(notification, "fetchSentInvites"));
            for (const std::shared_ptr<KOTAN_SocialUserSearchResult>& found : *mSearchResults[0]) {
                // Results that already have a status keep it. One without an id is skipped, as an
                // empty id would match an invitation that has none either. A result with status 0
                // whose id equals that of a sent invitation gets status 2.
                if (found->mFriendStatus != kFriendsStatusNone || found->mNodusId.empty())
                    continue;
                for (const SocialUser& invite : invites)
                    if (invite.nodusId == found->mNodusId)
                        found->mFriendStatus = kFriendsStatusPending;
            }
            s_FriendsLog.GetStream() << "Count0: " << mSearchResults[0]->size()
                                     << " ::: Count1: " << mSearchResults[1]->size() << "\n";
            if (mNetworkView) {
                if (mRootControllerDelegate)
                    mNetworkView->setCustomTextColor(mRootControllerDelegate->getCustomTextColor());
                // Called with false as well, so that a notice left by an earlier search goes away
                // when this one finds someone.
                mNetworkView->showNoResultsFound(noResults);
            }
            if (noResults) {
                mSearchState = 0;
            } else {
                // With results to show, the tab changes to its back state and the table takes the
                // network view's place. A search that found no one stays on the network choice.
                setEditBackTabState(2);
                unloadSearchView();
            }
            reloadData();
        }
    }
    closeLoadingPopup();
    mIsSearchingFriends = false;
    stopObserving(kFriendsSearchRetrieved);
}

// Builds the search tab's cells: a header on even sections, a person with an add or invite button
// on odd ones. List 0 holds people already on the platform, list 1 the others.
std::shared_ptr<qf::ui::TableViewCell> KOTAN_FriendsViewController::loadFriendsSearchResultTableView(
    qf::ui::TableView& table, qf::ui::IndexPath path)
{
    if (path.section < 0 || path.section >= 4)
        return nullptr;
    const ResultList& results = mSearchResults[path.section / 2];
    if (path.section % 2 == 0) {
        auto cell = std::dynamic_pointer_cast<KOTAN_FriendSectionHeaderCell>(
            table.dequeueReusableCellWithIdentifier(KOTAN_FriendSectionHeaderCell::getNibName()));
        if (!cell)
            cell = KOTAN_TableViewCell::createCell<KOTAN_FriendSectionHeaderCell>();
        if (!cell)
            return nullptr;
        cell->setTitle(KOTAN_TextOf(path.section == 0 ? "KOTAN_FRIENDS_CONTACTS_IN_STR" : "KOTAN_FRIENDS_CONTACTS_NOT_IN_STR"));
        cell->setIconImg(mSearchNetwork);
        cell->setIsCollapsed(mSectionIsCollapsed[path.section + 1]);
        cell->setMIndexPath(path);
        cell->setMDelegate(this);
        return cell;
    }
    // The row is checked against the present results, which clearData may have dropped since the
    // table last counted them.
    if (!results || path.row < 0 || path.row >= static_cast<int>(results->size()))
        return nullptr;
    const std::shared_ptr<KOTAN_SocialUserSearchResult>& result = (*results)[path.row];
    auto cell = std::dynamic_pointer_cast<KOTAN_FriendAddInviteCell>(
        table.dequeueReusableCellWithIdentifier(KOTAN_FriendAddInviteCell::getNibName()));
    if (!cell)
        cell = KOTAN_TableViewCell::createCell<KOTAN_FriendAddInviteCell>();
    if (!cell)
        return nullptr;
    cell->setCellUser(result);
    // The picture that came with the result is preferred; the avatar of a cached user is the
    // fallback.
    if (!result->mPictureUrl.empty()) {
        cell->setIconUrl(Value::MakeText(result->mPictureUrl));
    } else if (std::optional<SocialUser> cached =
                   KOTAN_DataManager::getSharedInstance()->getUserImmediateByNodusId(result->mNodusId);
               cached && cached->isAvatarFetched) {
        cell->setIconUrl(Value::MakeText(cached->avatar.imageUrl));
    }
    cell->setMIndexPath(path);
    cell->setMDelegate(this);
    return cell;
}

namespace {

// The shown result a row acts on, so that a change shows in the list; a
// copy when the row's result is not among them.
std::shared_ptr<KOTAN_SocialUserSearchResult> friendsShownResult(
    const std::array<KOTAN_FriendsViewController::ResultList, 2>& lists, KOTAN_SocialUserSearchResult& result)
{
    // Compares addresses, not ids, because the aim is to find the very object the list holds. The
    // shared pointer also keeps it alive if the results are cleared while a request is running.
    for (const KOTAN_FriendsViewController::ResultList& list : lists)
        if (list)
            for (const std::shared_ptr<KOTAN_SocialUserSearchResult>& shown : *list)
                if (shown.get() == &result)
                    return shown;
    return std::make_shared<KOTAN_SocialUserSearchResult>(result);
}

} // namespace

void KOTAN_FriendsViewController::addFriend(const qf::ui::IndexPath&, KOTAN_SocialUserSearchResult& result)
{
    // Search works without signing in, but adding does not, so the check is made here at the
    // press.
    if (!KOTAN_DataManager::getSharedInstance()->isUserLoggedIn()) {
        if (mRootControllerDelegate)
            mRootControllerDelegate->showPopupRequiredSignIn();
        return;
    }
    // Kept in a member because the answer does not say which person it belongs to as far as
    // handleFriendAdded reads it; that handler marks this one.
    currentUser = friendsShownResult(mSearchResults, result);
    record(kFriendsInviteEvent, kFriendsTextKeyType, getSearchNetworkString(mSearchNetwork), kFriendsTextKeyType, "Velora User Invite");
    showLoadingPopup("KOTAN_FRIENDS_SENDING_FRIEND_REQUEST_STR");
    observe(kFriendsFriendAdded, &KOTAN_FriendsViewController::handleFriendAdded);
    KOTAN_DataManager::getSharedInstance()->addFriend(*currentUser);
}

void KOTAN_FriendsViewController::handleFriendAdded(const qf::Notification& notification)
{
    closeLoadingPopup();
    synchingDone(nullptr);
    const Value* added = friendsAnswerOf(notification, "addFriend:");
    if (friendsAnswerIsTrue(added)) {
        // currentUser shares the object in mSearchResults, so the change shows in the row as soon
        // as the table is reloaded.
        if (currentUser)
            currentUser->mFriendStatus = kFriendsStatusPending;
        reloadData();
    } else {
        KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(KOTAN_PopupMessageManager::kScreenPriority);
    }
    stopObserving(kFriendsFriendAdded);
}

// Chooses how to invite by the network the person was found through: email or text message for
// address book and web mail, a request through the data manager for Facebook. For the other
// networks nothing is sent.
void KOTAN_FriendsViewController::inviteFriend(const qf::ui::IndexPath&, KOTAN_SocialUserSearchResult& result)
{
    if (!KOTAN_DataManager::getSharedInstance()->isUserLoggedIn()) {
        if (mRootControllerDelegate)
            mRootControllerDelegate->showPopupRequiredSignIn();
        return;
    }
    // Recorded before the route is chosen, so it counts presses, including those that end at a
    // missing mail account or an empty template.
    record(kFriendsInviteEvent, kFriendsTextKeyType, getSearchNetworkString(mSearchNetwork), kFriendsTextKeyType, "Other User Invite");
    const std::shared_ptr<KOTAN_SocialUserSearchResult> shown = friendsShownResult(mSearchResults, result);
    // A person with neither an address nor a number is left without an invitation and without a
    // popup.
    if (mSearchNetwork == kFriendsSearchAddressBook || mSearchNetwork == kFriendsSearchWebMail) {
        // An address is preferred to a number.
        if (!shown->mEmail.empty())
            inviteByEmail(shown);
        else if (!shown->mMobileNo.empty())
            inviteBySMS(shown);
    } else if (mSearchNetwork == kFriendsSearchFacebook) {
        showLoadingPopup("KOTAN_PROFILE_SETTINGS_LOADING_STR");
        observe(kFriendsFacebookInvite, &KOTAN_FriendsViewController::handleFacebookInviteDone);
        KOTAN_DataManager::getSharedInstance()->inviteFacebookFriend(*shown);
    }
}

void KOTAN_FriendsViewController::handleFacebookInviteDone(const qf::Notification&)
{
    // The post is confirmed neither way.
    closeLoadingPopup();
    synchingDone(nullptr);
    stopObserving(kFriendsFacebookInvite);
}

// Asks for an invitation text with the user's and the game's name filled in, and passes the answer
// to the given handler. Returns false when no game name is set, in which case it has closed the
// caller's loading popup itself.
bool KOTAN_FriendsViewController::fetchInvitationTemplate(
    const char* templateLabel, void (KOTAN_FriendsViewController::*handler)(const qf::Notification&))
{
    KOTAN_DataManager* manager = KOTAN_DataManager::getSharedInstance();
    const std::optional<std::string> game = manager->gameName();
    if (!game || game->empty()) {
        s_FriendsLog.GetStream()
            << "************** SetGameName has not been called before action requiring game name! **************\n";
        // Nothing is asked for: the waiting popup goes with the invitation.
        closeLoadingPopup();
        return false;
    }
    const std::optional<SocialUser> me = manager->sdk().CurrentUser();
    Value parameters = Value::MakeDictionary();
    // Without a current user the name goes out as an empty text.
    parameters.SetText("USERNAME", me ? me->getDisplayname() : std::string());
    parameters.SetText("GAMENAME", *game);
    // The handler tells the two kinds of invitation apart: for a text message the popup is shown
    // again with the general loading text.
    if (handler == &KOTAN_FriendsViewController::smsMessageReceived)
        showLoadingPopup("KOTAN_PROFILE_SETTINGS_LOADING_STR");
    // The permission templates use this name too, so starting an invitation replaces a permission
    // handler that is still waiting.
    observe(kFriendsTemplateMessage, handler);
    manager->fetchTemplateMessage(templateLabel, parameters);
    return true;
}

void KOTAN_FriendsViewController::inviteByEmail(const std::shared_ptr<KOTAN_SocialUserSearchResult>& result)
{
    // The device is checked before the sign-in and before any request, so a text is not fetched
    // that could not be sent.
    const std::shared_ptr<qf::ui::MailComposer> composer = qf::ui::MailComposer::installed();
    if (!composer || !composer->canSendMail()) {
        showScreenError("KOTAN_FRIENDS_EMAIL_ACCOUNT_NOT_SETUP_ON_DEVICE_STR", "KOTAN_NEWS_DISMISS_STR");
        return;
    }
    if (!KOTAN_DataManager::getSharedInstance()->isUserLoggedIn()) {
        if (mRootControllerDelegate)
            mRootControllerDelegate->showPopupRequiredSignIn();
        return;
    }
    // Holds the person until emailMessageReceived needs the address.
    currentUser = result;
    showLoadingPopup("KOTAN_FRIENDS_SEARCHING_STR");
    // The result can be ignored, because on failure the method has already closed the popup shown
    // above.
    fetchInvitationTemplate("velora_invite_email", &KOTAN_FriendsViewController::emailMessageReceived);
}

// The same steps as inviteByEmail, with the device's text-message support checked and the mobile
// number used in the end.
void KOTAN_FriendsViewController::inviteBySMS(const std::shared_ptr<KOTAN_SocialUserSearchResult>& result)
{
    const std::shared_ptr<qf::ui::MessageComposer> composer = qf::ui::MessageComposer::installed();
    if (!composer || !composer->canSendText()) {
        showScreenError("KOTAN_FRIENDS_DEVICE_DOESNT_SUPPORT_TEXT_MSG_STR", "KOTAN_NEWS_DISMISS_STR");
        return;
    }
    if (!KOTAN_DataManager::getSharedInstance()->isUserLoggedIn()) {
        if (mRootControllerDelegate)
            mRootControllerDelegate->showPopupRequiredSignIn();
        return;
    }
    currentUser = result;
    showLoadingPopup("KOTAN_FRIENDS_SEARCHING_STR");
    fetchInvitationTemplate("velora_invite_sms", &KOTAN_FriendsViewController::smsMessageReceived);
}

void KOTAN_FriendsViewController::emailMessageReceived(const qf::Notification& notification)
{
    closeLoadingPopup();
    synchingDone(nullptr);
    const std::string text = friendsTextOf(friendsAnswerOf(notification, kFriendsTemplateAnswer));
    // The text was copied out beforehand, so the observer can be dropped before the mail client
    // opens.
    stopObserving(kFriendsTemplateMessage);
    // An empty template ends the invitation without a word.
    if (!text.empty() && mRootControllerDelegate)
        mRootControllerDelegate->openEmailClient(currentUser ? currentUser->mEmail : std::string(), text);
}

void KOTAN_FriendsViewController::smsMessageReceived(const qf::Notification& notification)
{
    closeLoadingPopup();
    synchingDone(nullptr);
    const std::string text = friendsTextOf(friendsAnswerOf(notification, kFriendsTemplateAnswer));
    stopObserving(kFriendsTemplateMessage);
    // An empty template or a missing root controller ends the invitation here; otherwise the
    // message client opens with the person's number and the text.
    if (!text.empty() && mRootControllerDelegate)
        mRootControllerDelegate->openSMSClient(currentUser ? currentUser->mMobileNo : std::string(), text);
}

namespace {

// "title_message": the title and the message; a text without "_" is the
// message alone; an empty one changes nothing.
void friendsSplitPermissionText(const std::string& text, std::string& title, std::string& message)
{
    if (text.empty())
        return;
    std::vector<std::string> parts;
    size_t start = 0;
    // Cuts at each underscore and steps over it. Whatever follows the last one is added after the
    // loop, so there is at least one part.
    for (size_t at = text.find('_'); at != std::string::npos; at = text.find('_', start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    // Only the first two parts are used: "A_B_C" gives the title "A" and the message "B", and the
    // rest is dropped. A text without an underscore leaves the title as it was.
    if (parts.size() > 1) {
        title = parts[0];
        message = parts[1];
    } else {
        message = parts[0];
    }
}

} // namespace

void KOTAN_FriendsViewController::fetchPermissionTemplates()
{
    // Both permission texts come back under one notification name and one key, so they cannot be
    // asked for together. The first answer's handler asks for the second.
    observe(kFriendsTemplateMessage, &KOTAN_FriendsViewController::contactsAccessPermissionMessageReceived);
    KOTAN_DataManager::getSharedInstance()->fetchTemplateMessage("velora_access_contacts_permissions", std::nullopt);
}

void KOTAN_FriendsViewController::contactsAccessPermissionMessageReceived(const qf::Notification& notification)
{
    // An empty or missing text changes nothing in the members, and the second template is asked
    // for all the same.
    stopObserving(kFriendsTemplateMessage);
    friendsSplitPermissionText(friendsTextOf(friendsAnswerOf(notification, kFriendsTemplateAnswer)),
                               mContactsAccessPermissionTitle, mContactsAccessPermissionMessage);
    observe(kFriendsTemplateMessage, &KOTAN_FriendsViewController::gmailAccessPermissionMessageReceived);
    KOTAN_DataManager::getSharedInstance()->fetchTemplateMessage("velora_access_gmail_permissions", std::nullopt);
}

void KOTAN_FriendsViewController::gmailAccessPermissionMessageReceived(const qf::Notification& notification)
{
    // Ends the chain: no further template is requested, so the shared name is free for the
    // invitations.
    stopObserving(kFriendsTemplateMessage);
    friendsSplitPermissionText(friendsTextOf(friendsAnswerOf(notification, kFriendsTemplateAnswer)),
                               mGmailAccessPermissionTitle, mGmailAccessPermissionMessage);
}

} // namespace zorb
