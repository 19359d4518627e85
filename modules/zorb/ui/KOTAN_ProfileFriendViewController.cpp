/*
 * Fills the table of another user's profile and carries out what its card and popups ask for.
 * Removing, blocking and reporting share one path: an observer is registered for the named answer,
 * the request goes to the data manager, and the handler drops the observer and acts on the result.
 * m_PopupType remembers which popup is up, so that a button index can be read correctly; it is set
 * around each opening and put back when an answer arrives. With no user set, empty values take the
 * place of the name, the id and the profile.
 */
#include "zorb/ui/KOTAN_ProfileFriendViewController.h"

#include "zorb/overlay/KOTANUIRootControllerDelegate.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <cctype>

namespace zorb {

namespace {

// The observers are registered under these names, so they have to match the ones the data layer
// posts; otherwise the handler is not called and its observer stays registered.
constexpr const char* kFriendProfileDeleted = "DM_DELETE_FRIEND_FETCHED";
constexpr const char* kFriendProfileBlocked = "DM_USER_BLOCKED";
constexpr const char* kFriendProfileReported = "DM_USER_REPORTED";

// The search goes on behind the inserted value, so a name that itself contains the placeholder is
// not replaced again without end. In "Hi %USERNAME%!" with "Bob" the match is at 3, the text
// becomes "Hi Bob!" and the search resumes at 6. The placeholder must not be empty, since an empty
// one is found at every position.
std::string friendProfileReplaced(std::string text, const std::string& placeholder, const std::string& value)
{
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

// The data layer answers these yes-or-no questions with "1" or "0" as text.
bool friendProfileAnswerIsYes(const qf::Notification& notification, const char* key)
{
    // The pointer form of any_cast gives null instead of throwing when userInfo is empty or holds
    // another type. A missing answer thus counts as no, and the handlers then show their error
    // popup.
    const Value* info = std::any_cast<Value>(&notification.userInfo);
    const Value* answer = info ? info->Find(key) : nullptr;
    if (!answer)
        return false;
    if (answer->GetKind() == Value::Kind::Bool)
        return answer->AsBool();
    if (answer->IsNumber())
        return answer->AsNumber() != 0.0;
    if (!answer->IsText())
        return false;
    // Whitespace is dropped and letters are lowered before comparing: " True " becomes "true" and
    // is a yes, while "1.0" as text is a no. The casts to unsigned char are needed because the
    // character functions are undefined for negative values.
    std::string text;
    for (char c : answer->AsText())
        if (!std::isspace(static_cast<unsigned char>(c)))
            text.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return text == "1" || text == "true" || text == "yes";
}

// Tries a reusable cell first, then createCell(), then plain construction, so the result is not
// null. The last way has to call initialize() itself. Cell needs a static getNibName(), which is
// also its reuse identifier; a cell of another type under that name fails the cast and is passed
// over.
template <class Cell>
std::shared_ptr<Cell> friendProfileCellOf(qf::ui::TableView& table)
{
    std::shared_ptr<Cell> cell =
        std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(Cell::getNibName()));
    if (!cell)
        cell = KOTAN_TableViewCell::createCell<Cell>();
    if (!cell) {
        cell = std::make_shared<Cell>();
        cell->initialize();
    }
    return cell;
}

} // namespace

KOTAN_ProfileFriendViewController::KOTAN_ProfileFriendViewController() = default;

KOTAN_ProfileFriendViewController::~KOTAN_ProfileFriendViewController()
{
    // The registered handlers hold a bare pointer to this screen, so none may stay registered
    // after it is gone.
    stopObservingFriend(m_DeleteObserver);
    stopObservingFriend(m_BlockObserver);
    stopObservingFriend(m_ReportObserver);
}

void KOTAN_ProfileFriendViewController::setMCurrentUser(const SocialUser& user)
{
    // Only stores the user. The request for the profile is made in loadFriendsgames(), so the user
    // has to be set before the screen opens.
    m_CurrentUser = KOTAN_MyProfile::initWithSocialUser(user);
}

std::string KOTAN_ProfileFriendViewController::getNavTitle()
{
    return KOTAN_TextOf("KOTAN_CAT_FRIENDS_STR");
}

bool KOTAN_ProfileFriendViewController::showsFriend() const
{
    // Decides the card's class, its height and whether the last login is shown. A missing user or
    // any flag other than yes counts as a stranger.
    return m_CurrentUser && m_CurrentUser->is_friend == SocialFlagYes;
}

std::string KOTAN_ProfileFriendViewController::shownName() const
{
    return m_CurrentUser ? m_CurrentUser->getDisplayname() : std::string();
}

void KOTAN_ProfileFriendViewController::specificOpening()
{
    // The inherited opening has put the compact card up and reloaded.
    if (mBackView())
        mBackView()->setHidden(false);
    mPageTitle()->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_FRIENDS_PROFILE_STR")));
    loadFriendsgames();
}

void KOTAN_ProfileFriendViewController::loadFriendsgames()
{
    // A mark left by an earlier popup must not colour the answer to the next one.
    m_PopupType = PopupRemoveOrNone;
    fetchProfileOf(m_CurrentUser ? static_cast<const SocialUser&>(*m_CurrentUser) : SocialUser{});
}

KOTAN_ProfileFriendLinksCell* KOTAN_ProfileFriendViewController::shownExpandedCard() const
{
    if (!mMainTableView())
        return nullptr;
    // Null as well when row 0 shows the compact card or the table returns no cell. The pointer is
    // not an owning one and is meant for use at once.
    return dynamic_cast<KOTAN_ProfileFriendLinksCell*>(
        mMainTableView()->cellForRowAtIndexPath(qf::ui::IndexPath{0, 0}).get());
}

void KOTAN_ProfileFriendViewController::specificClosing()
{
    // The card's popup hangs in this screen's view, so it is taken down when the screen closes
    // rather than waiting for the card to be refilled.
    if (mUseExpandedInfo())
        if (KOTAN_ProfileFriendLinksCell* card = shownExpandedCard())
            card->closePopups();
    removeDataManagerObservers();
}

void KOTAN_ProfileFriendViewController::resultsLoadingCancelled()
{
    // The removal is abandoned with the other requests: its answer must not
    // reach a screen that has been left.
    stopObservingFriend(m_DeleteObserver);
    KOTAN_ProfileViewController::resultsLoadingCancelled();
}

// --- the table ---------------------------------------------------------------------------

int KOTAN_ProfileFriendViewController::numberOfRowsInSection(qf::ui::TableView&, int)
{
    // The banner is the last row, so the card and the games keep rows 0 and 1 with or without it.
    // The height and cell methods below test for the banner in the same way.
    return mProfileBanner() ? 3 : 2;
}

int KOTAN_ProfileFriendViewController::getProfileFriendInfoExpandedCellHeight() const
{
    // These have to equal the heights the two expanded card classes pass to their constructor,
    // from which the links' positions are reckoned.
    return showsFriend() ? 184 : 150;
}

float KOTAN_ProfileFriendViewController::heightForRowAtIndexPath(qf::ui::TableView&, qf::ui::IndexPath path)
{
    switch (path.row) {
    case 0:
        // Must choose by the same conditions as cellForRowAtIndexPath(), or a card would be given
        // the other card's height.
        return static_cast<float>(mUseExpandedInfo() ? getProfileFriendInfoExpandedCellHeight()
                                                     : getProfileFriendInfoCellHeight());
    case 1:
        return static_cast<float>(getProfileGamesCellHeight());
    case 2:
        return mProfileBanner() ? static_cast<float>(getBannerCellHeight()) : 0.0f;
    default:
        return 0.0f;
    }
}

std::shared_ptr<qf::ui::TableViewCell> KOTAN_ProfileFriendViewController::cellForRowAtIndexPath(
    qf::ui::TableView& table, qf::ui::IndexPath path)
{
    if (path.row == 0) {
        if (!mUseExpandedInfo()) {
            auto card = friendProfileCellOf<KOTAN_ProfileFriendInfoCell>(table);
            card->setMIndexPath(path);
            card->setMDelegate(this);
            setupProfileFriendInfoCell(*card);
            return card;
        }
        // The two cards have different reuse identifiers, so a stranger's row is not handed a
        // reused card with a remove link.
        std::shared_ptr<KOTAN_ProfileFriendLinksCell> card;
        if (showsFriend())
            card = friendProfileCellOf<KOTAN_ProfileFriendInfoExpandedCell>(table);
        else
            card = friendProfileCellOf<KOTAN_ProfileNotFriendInfoExpandedCell>(table);
        card->setMIndexPath(path);
        card->setMDelegate(this);
        setupProfileFriendInfoCell(*card);
        // Every fill closes a popup the card still has open.
        card->viewWillAppear(false);
        return card;
    }
    if (path.row == 1) {
        // The title is set after the inherited fill because the games cell puts its own default
        // title back whenever it is initialized or appears.
        std::shared_ptr<qf::ui::TableViewCell> cell = KOTAN_ProfileViewController::cellForRowAtIndexPath(table, path);
        if (auto games = std::dynamic_pointer_cast<KOTAN_ProfileGamesCell>(cell))
            games->setTitle(friendProfileReplaced(KOTAN_TextOf("KOTAN_FRIENDS_GAME_LIST_TITLE_STR"), "%USERNAME%",
                                                  shownName()));
        return cell;
    }
    if (path.row == 2 && mProfileBanner())
        return KOTAN_ProfileViewController::cellForRowAtIndexPath(table, path);
    return nullptr;
}

void KOTAN_ProfileFriendViewController::setupProfileFriendInfoCell(KOTAN_ProfileBaseInfoCell& cell)
{
    // Cards are reused, so the former user's entries go first; without a user the card stays
    // blank.
    cell.clearEntry();
    cell.setUserName("");
    if (!m_CurrentUser)
        return;
    const KOTAN_MyProfile& user = *m_CurrentUser;
    // The address is only handed on once the user's avatar has been fetched.
    if (user.isAvatarFetched)
        cell.setAvatarImg(user.avatar.imageUrlMedium);
    cell.setUserName(user.getDisplayname());
    KOTAN_DataManager& data = *KOTAN_DataManager::getSharedInstance();
    // Only a friend sees when the user was last here.
    if (user.is_friend == SocialFlagYes)
        cell.activateEntry(KOTAN_ProfileBaseInfoCell::CatLastLogin, data.getLastLoginString(user.lastLogin));
    cell.activateEntry(KOTAN_ProfileBaseInfoCell::CatRealName, KOTAN_DataManager::getFullnameString(&user));
    // 1 is female and 0 is male; any other value leaves the text empty.
    std::string gender;
    if (user.gender == 1)
        gender = KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_FEMALE_STR");
    else if (user.gender == 0)
        gender = KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_MALE_STR");
    cell.activateEntry(KOTAN_ProfileBaseInfoCell::CatGender, gender);
    cell.activateEntry(KOTAN_ProfileBaseInfoCell::CatEmail, user.email);
    cell.activateEntry(KOTAN_ProfileBaseInfoCell::CatMobile, user.mobileNumber);
}

// --- removing, blocking, reporting -------------------------------------------------------------

void KOTAN_ProfileFriendViewController::observeFriend(
    std::optional<qf::NotificationCenter::Token>& token, const char* name,
    void (KOTAN_ProfileFriendViewController::*handler)(const qf::Notification&))
{
    // A second request replaces the first one's observer. Overwriting the token without removing
    // it would leave the old handler registered with no way to drop it.
    stopObservingFriend(token);
    token = qf::NotificationCenter::defaultCenter().addObserver(
        name, [this, handler](const qf::Notification& notification) { (this->*handler)(notification); });
}

void KOTAN_ProfileFriendViewController::stopObservingFriend(std::optional<qf::NotificationCenter::Token>& token)
{
    // An empty token is skipped and a used one is emptied, so repeated calls for the same token
    // are fine.
    if (token)
        qf::NotificationCenter::defaultCenter().removeObserver(*token);
    token.reset();
}

void KOTAN_ProfileFriendViewController::removeFriend()
{
    // Only asks. The mark is set before the popup opens, so that button 1, the remove button,
    // leads to confirmRemoveFriend(); button 0 cancels.
    m_PopupType = PopupRemoveOrNone;
    KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(
        KOTAN_TextOf("KOTAN_FRIEND_REMOVE_CONFIRMATION_STR"),
        friendProfileReplaced(KOTAN_TextOf("KOTAN_FRIEND_REMOVE_CONFIRMATION_DESCRIPTION_STR"), "%USERNAME%",
                              shownName()),
        this, KOTAN_TextOf("KOTAN_GMAIL_CANCEL_STR"), KOTAN_TextOf("KOTAN_NEWS_REMOVE_STR"), true,
        qf::ui::Image::imageNamed("btn_gray_ex_large_on.png"), KOTAN_PopupMessageManager::kScreenPriority);
}

void KOTAN_ProfileFriendViewController::confirmRemoveFriend()
{
    m_PopupType = PopupRemoveOrNone;
    // Stays up until handleFriendDeleted() closes it.
    KOTAN_PopupMessageManager::getSharedInstance()->showPopupLoadingMessage(
        KOTAN_TextOf("KOTAN_FRIENDS_DELETING_FRIEND_STR"), this);
    // Registered before the request is sent, so that an answer posted during the call is not
    // missed. Blocking and reporting keep the same order.
    observeFriend(m_DeleteObserver, kFriendProfileDeleted, &KOTAN_ProfileFriendViewController::handleFriendDeleted);
    KOTAN_DataManager::getSharedInstance()->deleteFriend(m_CurrentUser ? static_cast<const SocialUser&>(*m_CurrentUser)
                                                                       : SocialUser{});
}

void KOTAN_ProfileFriendViewController::handleFriendDeleted(const qf::Notification& notification)
{
    // One request, one answer: the observer goes first, then the loading message, so that an error
    // popup does not open behind it.
    stopObservingFriend(m_DeleteObserver);
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupMessage();
    m_PopupType = PopupRemoveOrNone;
    if (friendProfileAnswerIsYes(notification, "deleteFriend:")) {
        if (mRootControllerDelegate)
            mRootControllerDelegate->goToFriendsWithForceToMyFriends(true);
    } else {
        KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(
            KOTAN_PopupMessageManager::kScreenPriority);
    }
}

void KOTAN_ProfileFriendViewController::blockFriend()
{
    // Unlike a removal, no loading message is shown while the answer is awaited.
    observeFriend(m_BlockObserver, kFriendProfileBlocked, &KOTAN_ProfileFriendViewController::handleUserBlocked);
    KOTAN_DataManager::getSharedInstance()->blockUser(m_CurrentUser ? m_CurrentUser->nodusId : std::string());
}

void KOTAN_ProfileFriendViewController::handleUserBlocked(const qf::Notification& notification)
{
    stopObservingFriend(m_BlockObserver);
    // Makes the answer to the popup lead back to the friends list. The success popup has a single
    // button, since the second text is left out.
    m_PopupType = PopupBlockResult;
    KOTAN_PopupMessageManager& popups = *KOTAN_PopupMessageManager::getSharedInstance();
    if (friendProfileAnswerIsYes(notification, "blockUser:"))
        popups.showPopupErrorMessage(
            KOTAN_TextOf("KOTAN_FRIENDS_SENT_REQUEST_TITLE_STR"),
            friendProfileReplaced(KOTAN_TextOf("KOTAN_FRIEND_SENDING_BLOCK_STR"), "%USERNAME%", shownName()), this,
            KOTAN_TextOf("KOTAN_LOGIN_OK_STR"), std::nullopt, KOTAN_PopupMessageManager::kScreenPriority);
    else
        popups.showPopupErrorMessage(KOTAN_PopupMessageManager::kScreenPriority);
}

void KOTAN_ProfileFriendViewController::reportFriendWithMessage(const std::string& message)
{
    observeFriend(m_ReportObserver, kFriendProfileReported, &KOTAN_ProfileFriendViewController::handleUserReported);
    KOTAN_DataManager::getSharedInstance()->reportUser(m_CurrentUser ? m_CurrentUser->nodusId : std::string(),
                                                       message);
}

void KOTAN_ProfileFriendViewController::handleUserReported(const qf::Notification& notification)
{
    stopObservingFriend(m_ReportObserver);
    // A report keeps the user on this profile: pressing the popup's single button just closes it.
    m_PopupType = PopupReportResult;
    KOTAN_PopupMessageManager& popups = *KOTAN_PopupMessageManager::getSharedInstance();
    if (friendProfileAnswerIsYes(notification, "reportUser:withMessage:"))
        popups.showPopupErrorMessage(
            KOTAN_TextOf("KOTAN_FRIENDS_SENT_REQUEST_TITLE_STR"),
            friendProfileReplaced(KOTAN_TextOf("KOTAN_FRIEND_SENDING_REPORT_STR"), "%USERNAME%", shownName()), this,
            KOTAN_TextOf("KOTAN_LOGIN_OK_STR"), std::nullopt, KOTAN_PopupMessageManager::kScreenPriority);
    else
        popups.showPopupErrorMessage(KOTAN_PopupMessageManager::kScreenPriority);
}

// --- the popups' answers --------------------------------------------------------------------

void KOTAN_ProfileFriendViewController::showLaunchErrorPopup(int productId, int sellId)
{
    // The inherited call opens the popup; the mark then makes button 0 mean the store page instead
    // of a cancelled removal.
    KOTAN_ProfileViewController::showLaunchErrorPopup(productId, sellId);
    m_PopupType = PopupLaunchError;
}

bool KOTAN_ProfileFriendViewController::errorPopupClickedButtonAtIndex(int index,
                                                                      KOTAN_PopupErrorMessageViewController&)
{
    // An answer ends its popup: the next one is read afresh.
    const int answered = m_PopupType;
    // Reset before acting, not after, because the branches below may open another popup that sets
    // its own mark.
    m_PopupType = PopupRemoveOrNone;
    // After a block the screen is left for the friends list whichever button was pressed.
    if (answered == PopupBlockResult) {
        if (mRootControllerDelegate)
            mRootControllerDelegate->goToFriendsWithForceToMyFriends(true);
    } else if (answered == PopupLaunchError && index == 0) {
        // Get it: the store page, as on the own profile (which also closes).
        return KOTAN_ProfileViewController::errorPopupClickedButtonAtIndex(0);
    } else if (index == 1) {
        confirmRemoveFriend();
    }
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupErrorMessage();
    return true;
}

bool KOTAN_ProfileFriendViewController::errorPopupClickedButtonAtIndex(int index)
{
    // The form without the popup acts on the removal question alone: button 1 starts the removal
    // if that question was up, and every other answer just closes the popup.
    const int answered = m_PopupType;
    m_PopupType = PopupRemoveOrNone;
    if (index == 1 && answered == PopupRemoveOrNone)
        confirmRemoveFriend();
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupErrorMessage();
    return true;
}

} // namespace zorb
