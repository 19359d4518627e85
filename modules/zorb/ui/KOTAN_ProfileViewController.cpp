/*
 * Shows a user's profile as a table: an info card, a games row, a banner row when there is one,
 * and a row of document links. Opening the screen hides the table, asks the data manager for the
 * profile and waits for a notification; its handler stores user and games, shows the table and
 * then asks for the banner. The row counts, heights and cells are computed from the same stored
 * state, so a change to it has to be followed by reloadData. Documents take a similar request and
 * notification path and end in a separate web viewer laid beside this view. Frame rules depend on
 * the mode number the root delegate reports.
 */
#include "zorb/ui/KOTAN_ProfileViewController.h"

#include "zorb/core/BannerArchive.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/overlay/KOTANUIRootControllerDelegate.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/overlay/KOTAN_Utilities.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/ui/HTMLDocumentViewController.h"
#include "zorb/ui/KOTAN_FRAFeedCell.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_ProfileSdk.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/wire/ContentRecordArchive.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <cstdio>

namespace zorb {

namespace {

constexpr const char* kProfileRetrieved = "DM_PROFILE_DATA_RETRIEVED";
constexpr const char* kProfileBannerRetrieved = "DM_BANNER_RETRIEVED";
constexpr const char* kDocumentRetrieved = "DM_FETCH_HTML_DOCUMENT";
const qf::ui::Size kDefaultProfileSize{320, 367};

// The back button's touch area: a finger going down shows the pressed look,
// one that leaves without lifting on it the resting look again.
class ProfileBackTouch : public qf::ui::Button {
public:
    ProfileBackTouch(const qf::ui::Rect& frame, KOTAN_ProfileViewController& screen)
        : qf::ui::Button(frame), m_Screen(screen)
    {
    }
    // The look changes before the base class handles the touch. A lift on the button needs no
    // override here: the action added in viewDidLoad runs backPressed, which restores the resting
    // look itself.
    void touchesBegan(const qf::ui::Touch& touch) override
    {
        m_Screen.backTouchDown();
        qf::ui::Button::touchesBegan(touch);
    }
    void touchesCancelled(const qf::ui::Touch& touch) override
    {
        m_Screen.backTouchUp();
        qf::ui::Button::touchesCancelled(touch);
    }

private:
    // Not owned. The screen holds this view through m_BackTouch, so a shared pointer back to it
    // would form a cycle.
    KOTAN_ProfileViewController& m_Screen;
};

// Looks up one answer in a notification's payload. The pointer form of any_cast gives null instead
// of throwing when the payload is not a Value, so callers need just one null check. Use the result
// only while the notification lives.
const Value* profileAnswerOf(const qf::Notification& notification, const char* key)
{
    const Value* info = std::any_cast<Value>(&notification.userInfo);
    return info ? info->Find(key) : nullptr;
}

// Replaces each occurrence of the placeholder, which must not be empty, since an empty string is
// found at every position and the loop would not end.
std::string profileReplaced(std::string text, const std::string& placeholder, const std::string& value)
{
    // The search resumes behind the inserted value, so a value that contains the placeholder is
    // not replaced again. With "Get %GAMENAME% now" and "Zebtown", the match at 4 is replaced and
    // the search goes on at 11.
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

} // namespace

KOTAN_ProfileViewController::KOTAN_ProfileViewController() = default;

KOTAN_ProfileViewController::~KOTAN_ProfileViewController()
{
    // The observers' lambdas capture a bare this, so they must be gone before the object is. The
    // banner observer has its own line because removeDataManagerObservers leaves it alone.
    removeDataManagerObservers();
    stopObserving(m_BannerObserver);
    // The table is shared and may outlive the screen, while its data source and delegate point to
    // this object. It is null when loadView has not run.
    if (m_MainTableView) {
        m_MainTableView->setDataSource(nullptr);
        m_MainTableView->setTableDelegate(nullptr);
    }
}

void KOTAN_ProfileViewController::loadView()
{
    const KOTAN_LayoutSource source(getNibName(), kDefaultProfileSize);
    const qf::ui::Size size = source.view()->frame().size;
    auto root = std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, size.width, size.height));
    // The layout's view is moved to the origin of the new root, keeping its size, so that frames
    // read from the layout fit the root's coordinates.
    source.view()->setFrame(qf::ui::MakeRect(0, 0, size.width, size.height));
    root->addSubview(source.view());
    m_PageTitle = std::make_shared<qf::ui::Label>(source.frame("mPageTitle", qf::ui::MakeRect(80, 8, 160, 24)));
    m_PageTitle->setFont(KOTAN_ArialFont(15.0f));
    m_BackView = std::make_shared<qf::ui::View>(source.frame("mBackView", qf::ui::MakeRect(6, 6, 60, 28)));
    m_MainTableView = std::make_shared<qf::ui::TableView>(
        source.frame("mMainTableView", qf::ui::MakeRect(0, 40, size.width, size.height - 40)));
    m_MainTableView->setDataSource(this);
    m_MainTableView->setTableDelegate(this);
    // The title and the back view are added after the table, so they lie above it where frames
    // overlap.
    root->addSubview(m_MainTableView);
    root->addSubview(m_PageTitle);
    root->addSubview(m_BackView);
    setView(root);
}

void KOTAN_ProfileViewController::viewDidLoad()
{
    // While this is true, cancelling a loading popup leaves the screen; showDocument clears it for
    // the length of a document request.
    m_CanCancelReload = true;
    m_UseExpandedInfo = false;
    m_PageTitle->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_PROFILE_INFO_STR")));
    KOTAN_Utilities& utilities = *KOTAN_Utilities::sharedInstance();
    const std::string back = KOTAN_TextOf("KOTAN_FRIENDS_BACK_STR");
    const qf::ui::Rect backFrame = m_BackView->frame();
    // Both looks are built with the same frame and stacked; pressing swaps which one is hidden, so
    // exactly one should be visible at a time.
    m_BackBtnNotPressed = utilities.getBackButton(back, backFrame, false);
    m_BackBtnPressed = utilities.getBackButton(back, backFrame, true);
    m_BackView->addSubview(m_BackBtnNotPressed);
    m_BackView->addSubview(m_BackBtnPressed);
    m_BackBtnPressed->setHidden(true);
    m_BackTouch = std::make_shared<ProfileBackTouch>(qf::ui::MakeRect(0, 0, backFrame.size.width, backFrame.size.height),
                                                     *this);
    // The member's type does not offer addAction, hence the cast; it holds because the object was
    // made as a ProfileBackTouch, a Button, just above.
    std::static_pointer_cast<qf::ui::Button>(m_BackTouch)->addAction([this](qf::ui::Button&) { backPressed(); });
    // Added last so that it covers both looks and receives the touches.
    m_BackView->addSubview(m_BackTouch);
    const int mode = uiMode();
    // Runs once per load. In mode 3 resetFrames later replaces the whole frame, so the shortening
    // by 58 lasts in mode 1; a table 327 high becomes 269 there.
    if (mode == 1 || (mode == 3 && KOTAN_UniversalUtilities::sharedInstance()->isLandscape())) {
        qf::ui::Rect frame = m_MainTableView->frame();
        frame.size.height -= 58.0f;
        m_MainTableView->setFrame(frame);
    }
}

// Without a root delegate the mode is 0, which resetFrames treats as a real mode on tall displays.
int KOTAN_ProfileViewController::uiMode() const
{
    return mRootControllerDelegate ? mRootControllerDelegate->getKOTANUIMode() : 0;
}

void KOTAN_ProfileViewController::viewWillAppear(bool animated)
{
    // Asking for the view loads it if needed; the title and the table used below do not exist
    // before that.
    view();
    const std::string back = KOTAN_TextOf("KOTAN_FRIENDS_BACK_STR");
    // The back label is buried in the view the utilities built, so it is found by tag. Texts are
    // looked up afresh at each appearance, which picks up any change since loading.
    for (const auto& look : {m_BackBtnNotPressed, m_BackBtnPressed})
        if (look)
            if (auto label = std::dynamic_pointer_cast<qf::ui::Label>(look->viewWithTag(KOTAN_Utilities::backButtonLabelTag())))
                label->setText(KOTAN_ShownText(back));
    m_PageTitle->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_PROFILE_INFO_STR")));
    for (const qf::ui::IndexPath& path : m_MainTableView->indexPathsForVisibleRows())
        if (auto cell = std::dynamic_pointer_cast<KOTAN_TableViewCell>(m_MainTableView->cellForRowAtIndexPath(path)))
            cell->viewWillAppear(animated);
    // Lets handleBannerRetrieved accept answers again after an earlier visit ended with the back
    // button.
    m_BackPressed = false;
    resetFrames();
}

// Sets fixed table frames for mode 3, and for mode 0 on tall displays. In other cases the table
// keeps the frame it has from loading or from reloadData.
void KOTAN_ProfileViewController::resetFrames()
{
    if (!isViewLoaded())
        return;
    KOTAN_UniversalUtilities& device = *KOTAN_UniversalUtilities::sharedInstance();
    const int mode = uiMode();
    if (mode == 3) {
        // Landscape uses 281. Portrait uses 339 plus the tall display's extra height, so an extra
        // of 88 would give 427.
        float height = 281.0f;
        if (!device.isLandscape())
            height = 339.0f + (device.isTallDisplay() ? device.getTallDisplayHeightDelta() : 0.0f);
        m_MainTableView->setFrame(qf::ui::MakeRect(0, 51, 320, height));
        // The document viewer is a sibling of this view, not a child, so it is raised within the
        // parent to stay above the profile.
        if (m_WebViewController && m_WebViewController->isViewLoaded())
            if (qf::ui::View* parent = view()->superview())
                parent->bringSubviewToFront(m_WebViewController->view());
        const qf::ui::Rect frame = m_MainTableView->frame();
        char line[160];
        std::snprintf(line, sizeof line, "| mMainTableView.frame = (%.2f, %.2f) (%.2f, %.2f)", frame.origin.x,
                      frame.origin.y, frame.size.width, frame.size.height);
        PRINT_LOG("/" + std::string(40, '='));
        PRINT_LOG(line);
        PRINT_LOG("\\" + std::string(40, '='));
    } else if (mode == 0 && device.isTallDisplay()) {
        m_MainTableView->setFrame(qf::ui::MakeRect(0, 51, 320, 339.0f + device.getTallDisplayHeightDelta()));
    }
}

std::string KOTAN_ProfileViewController::getNavTitle()
{
    return KOTAN_TextOf("KOTAN_CAT_PROFILE_STR");
}

// Drops the games of the last visit and returns to the KOTAN_ProfileInfoExpandedCell card. The
// stored user and banner stay until new answers replace them. reloadData does nothing if the view
// is not loaded yet; the fetch that follows loads it.
void KOTAN_ProfileViewController::openingView()
{
    m_UseExpandedInfo = false;
    m_Games.reset();
    reloadData();
    specificOpening();
}

void KOTAN_ProfileViewController::specificOpening()
{
    reloadProfile();
}

void KOTAN_ProfileViewController::closingView()
{
    KOTANUIViewController::closingView();
    specificClosing();
}

// Ends what a visit may have left open. The banner observer is not removed here, so a banner
// answer can still arrive after closing; handleBannerRetrieved drops it if the back button was
// used.
void KOTAN_ProfileViewController::specificClosing()
{
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupMessage();
    // fetchProfileOf hides the table until the answer comes. As the observer that would show it
    // again is removed below, it is shown here.
    if (m_MainTableView)
        m_MainTableView->setHidden(false);
    if (m_WebViewController) {
        if (m_WebViewController->isViewLoaded())
            m_WebViewController->view()->removeFromSuperview();
        m_WebViewController.reset();
    }
    removeDataManagerObservers();
}

// Registers a member function under the given token. Any earlier registration in that token is
// removed first, so asking twice, say for two documents in a row, does not run the handler twice
// for one answer.
void KOTAN_ProfileViewController::observe(std::optional<qf::NotificationCenter::Token>& token, const char* name,
                                          void (KOTAN_ProfileViewController::*handler)(const qf::Notification&))
{
    stopObserving(token);
    token = qf::NotificationCenter::defaultCenter().addObserver(
        name, [this, handler](const qf::Notification& notification) { (this->*handler)(notification); });
}

// Harmless on an empty token, and it empties the token afterwards, so handlers, closing and the
// destructor may each call it without regard to the others.
void KOTAN_ProfileViewController::stopObserving(std::optional<qf::NotificationCenter::Token>& token)
{
    if (token)
        qf::NotificationCenter::defaultCenter().removeObserver(*token);
    token.reset();
}

// Covers the two requests that show a loading popup. The banner request runs without one and is
// ended by its own handler or the destructor.
void KOTAN_ProfileViewController::removeDataManagerObservers()
{
    stopObserving(m_ProfileObserver);
    stopObserving(m_DocumentObserver);
}

void KOTAN_ProfileViewController::pausingView()
{
    if (m_WebViewController)
        m_WebViewController->setUserInteractionEnabled(false);
}

void KOTAN_ProfileViewController::resumingView()
{
    if (m_WebViewController)
        m_WebViewController->setUserInteractionEnabled(true);
}

void KOTAN_ProfileViewController::updateView()
{
    if (m_MainTableView)
        reloadData();
}

// The two sizing steps serve different modes: reloadData fits the frames in mode 2, resetFrames
// sets them in mode 3 and on tall displays in mode 0.
void KOTAN_ProfileViewController::orientationChanged()
{
    placeWebViewController();
    updateView();
    resetFrames();
}

// Reloads the rows and, in mode 2, fits the screen to them. The reload must come first because the
// content height read below depends on it.
void KOTAN_ProfileViewController::reloadData()
{
    if (!isViewLoaded())
        return;
    m_MainTableView->reloadData();
    if (uiMode() != 2 || !mRootControllerDelegate)
        return;
    const qf::ui::Rect frame = m_MainTableView->frame();
    const float nav = mRootControllerDelegate->getNavBarHeight();
    const float content = m_MainTableView->contentSize().height;
    // Asks the root for room for content, table offset and navigation bar, and works with the
    // height it grants. With content 500, offset 40 and bar 44 it asks for 584; if 480 is granted,
    // the table gets 396 and this view 436.
    const float background = mRootControllerDelegate->resizeView(content + frame.origin.y + nav);
    // A root that does not resize its background leaves the frames alone.
    if (background <= frame.origin.y + nav)
        return;
    m_MainTableView->setFrame(
        qf::ui::MakeRect(frame.origin.x, frame.origin.y, frame.size.width, background - (frame.origin.y + nav)));
    const qf::ui::Rect own = view()->frame();
    view()->setFrame(qf::ui::MakeRect(own.origin.x, own.origin.y, own.size.width, background - nav));
    // Only the viewer's left edge follows this view; its other values stay as
    // placeWebViewController set them.
    if (m_WebViewController && m_WebViewController->isViewLoaded()) {
        const qf::ui::Rect viewer = m_WebViewController->view()->frame();
        m_WebViewController->view()->setFrame(
            qf::ui::MakeRect(own.origin.x, viewer.origin.y, viewer.size.width, viewer.size.height));
    }
}

// --- the table ---------------------------------------------------------------------------

int KOTAN_ProfileViewController::numberOfRowsInSection(qf::ui::TableView&, int)
{
    // The banner takes row 2 and pushes the links from row 2 to row 3. heightForRowAtIndexPath and
    // cellForRowAtIndexPath make the same distinction and must be changed together with this.
    return m_ProfileBanner ? 4 : 3;
}

int KOTAN_ProfileViewController::getProfileGamesCellHeight() const
{
    // Games not yet fetched count as none.
    return KOTAN_ProfileGamesCell::getNewHeight(m_Games ? static_cast<int>(m_Games->size()) : 0);
}

float KOTAN_ProfileViewController::heightForRowAtIndexPath(qf::ui::TableView&, qf::ui::IndexPath path)
{
    switch (path.row) {
    case 0:
        // True selects KOTAN_ProfileInfoCell and false KOTAN_ProfileInfoExpandedCell, the same
        // choice as in cellForRowAtIndexPath.
        return static_cast<float>(m_UseExpandedInfo ? getProfileInfoCellHeight() : getProfileInfoExpandedCellHeight());
    case 1:
        return static_cast<float>(getProfileGamesCellHeight());
    case 2:
        return static_cast<float>(m_ProfileBanner ? getBannerCellHeight() : getProfileTermsAndPolicyCellHeight());
    case 3:
        return m_ProfileBanner ? static_cast<float>(getProfileTermsAndPolicyCellHeight()) : 0.0f;
    default:
        return 0.0f;
    }
}

// Gets a cell in three tries: a reusable one of the right type, one made by createCell, and at
// last a plain one, which has to be initialized here. A reusable cell of another type fails the
// cast and counts as none.
template <class Cell>
std::shared_ptr<Cell> KOTAN_ProfileViewController::cellOf(qf::ui::TableView& table, const std::string& identifier)
{
    std::shared_ptr<Cell> cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell)
        cell = KOTAN_TableViewCell::createCell<Cell>();
    if (!cell) {
        cell = std::make_shared<Cell>();
        cell->initialize();
    }
    return cell;
}

std::shared_ptr<qf::ui::TableViewCell> KOTAN_ProfileViewController::cellForRowAtIndexPath(qf::ui::TableView& table,
                                                                                         qf::ui::IndexPath path)
{
    std::shared_ptr<KOTAN_TableViewCell> cell;
    const bool banner = m_ProfileBanner.has_value();
    if (path.row == 0) {
        // The cards are reused under their layouts' names.
        std::shared_ptr<KOTAN_ProfileInfoCell> card;
        // Each card has its own reuse name, so a switch of layout does not pick up a cell of the
        // other kind.
        if (m_UseExpandedInfo)
            card = cellOf<KOTAN_ProfileInfoCell>(table, KOTAN_ProfileInfoCell::getNibName());
        else
            card = cellOf<KOTAN_ProfileInfoExpandedCell>(table, KOTAN_ProfileInfoExpandedCell::getNibName());
        card->setMIndexPath(path);
        card->setMDelegate(this);
        setupProfileInfoCell(*card);
        if (!m_UseExpandedInfo)
            card->viewWillAppear(false);
        cell = card;
    } else if (path.row == 1) {
        auto games = cellOf<KOTAN_ProfileGamesCell>(table, KOTAN_ProfileGamesCell::getNibName());
        games->setMIndexPath(path);
        games->setMDelegate(this);
        setupProfileGamesCell(*games);
        cell = games;
    } else if (path.row == 2 && banner) {
        auto row = cellOf<KOTAN_FeedBannerCell>(table, "CellBannerFeed");
        row->setMIndexPath(path);
        row->setMDelegate(this);
        const Value::Bytes& bytes = m_ProfileBanner->m_ImgData;
        // A banner without picture bytes still gets its row, with a null image.
        row->setImage(bytes.empty() ? nullptr : qf::ui::Image::imageWithData(bytes.data(), bytes.size()));
        cell = row;
    } else if ((path.row == 2 && !banner) || (path.row == 3 && banner)) {
        auto terms = cellOf<KOTAN_ProfileTermsAndPolicyCell>(table, "CellProfileTermsAndPolicy");
        terms->setMIndexPath(path);
        terms->setMDelegate(this);
        terms->viewWillAppear(false);
        cell = terms;
    }
    // Null for a row outside the count given by numberOfRowsInSection.
    return cell;
}

void KOTAN_ProfileViewController::setupProfileInfoCell(KOTAN_ProfileBaseInfoCell& cell)
{
    // The cell may be a reused one, so the entries of the last user are cleared before new ones
    // are activated.
    cell.clearEntry();
    // Before the first profile answer the card is shown with an empty name and no entries.
    if (!m_CurrentUser) {
        cell.setUserName("");
        cell.viewWillAppear(false);
        return;
    }
    const KOTAN_MyProfile& user = *m_CurrentUser;
    if (user.isAvatarFetched)
        cell.setAvatarImg(user.avatar.imageUrlMedium);
    cell.setUserName(user.getDisplayname());
    KOTAN_DataManager& data = *KOTAN_DataManager::getSharedInstance();
    cell.activateEntry(KOTAN_ProfileBaseInfoCell::CatLastLogin, data.getLastLoginString(user.lastLogin));
    cell.activateEntry(KOTAN_ProfileBaseInfoCell::CatRealName, KOTAN_DataManager::getFullnameString(&user));
    // 1 gives the female text and 0 the male one; any other value leaves the entry's text empty.
    std::string gender;
    if (user.gender == 1)
        gender = KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_FEMALE_STR");
    else if (user.gender == 0)
        gender = KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_MALE_STR");
    cell.activateEntry(KOTAN_ProfileBaseInfoCell::CatGender, gender);
    cell.activateEntry(KOTAN_ProfileBaseInfoCell::CatEmail, user.email);
    cell.activateEntry(KOTAN_ProfileBaseInfoCell::CatMobile, user.mobileNumber);
    cell.viewWillAppear(false);
}

void KOTAN_ProfileViewController::setupProfileGamesCell(KOTAN_ProfileGamesCell& cell)
{
    cell.setDelegate(this);
    // Copies just the SocialUser part of the profile; before the first answer an empty user stands
    // in.
    const SocialUser shown = m_CurrentUser ? static_cast<const SocialUser&>(*m_CurrentUser) : SocialUser{};
    cell.showGames(m_Games ? *m_Games : std::vector<GameInfo>{}, shown);
    cell.stopAnimation();
}

// --- the user's actions ----------------------------------------------------------------------

void KOTAN_ProfileViewController::backTouchDown()
{
    if (m_BackBtnPressed)
        m_BackBtnPressed->setHidden(false);
    if (m_BackBtnNotPressed)
        m_BackBtnNotPressed->setHidden(true);
}

void KOTAN_ProfileViewController::backTouchUp()
{
    if (m_BackBtnNotPressed)
        m_BackBtnNotPressed->setHidden(false);
    if (m_BackBtnPressed)
        m_BackBtnPressed->setHidden(true);
    m_BackPressed = false;
}

// Restores the resting look itself, because a lift on the button does not pass through
// backTouchUp.
void KOTAN_ProfileViewController::backPressed()
{
    if (m_BackView && !m_BackView->isHidden() && mRootControllerDelegate)
        mRootControllerDelegate->goBackToPreviousScreen();
    if (m_BackBtnNotPressed)
        m_BackBtnNotPressed->setHidden(false);
    if (m_BackBtnPressed)
        m_BackBtnPressed->setHidden(true);
    // Tells handleBannerRetrieved to ignore an answer that arrives after the user has left.
    // Cleared by viewWillAppear and backTouchUp.
    m_BackPressed = true;
}

void KOTAN_ProfileViewController::switchLayout()
{
    m_UseExpandedInfo = !m_UseExpandedInfo;
    reloadData();
}

// Both logouts happen even without a root delegate; only leaving the overlay depends on it.
void KOTAN_ProfileViewController::logout()
{
    KOTAN_DataManager& data = *KOTAN_DataManager::getSharedInstance();
    data.userLogout();
    data.fbLogout();
    if (mRootControllerDelegate) {
        mRootControllerDelegate->exitAndGoToGamePlay();
        mRootControllerDelegate->hideCellFriendsBlank();
    }
}

void KOTAN_ProfileViewController::editPressed(qf::ui::View&)
{
    // Passes a pointer to the stored profile itself, or null before the first answer, so the
    // receiver sees this screen's object and not a copy.
    if (mRootControllerDelegate)
        mRootControllerDelegate->goToProfileSettings(m_CurrentUser ? &*m_CurrentUser : nullptr);
}

void KOTAN_ProfileViewController::editSetting(const qf::ui::IndexPath&)
{
    if (mRootControllerDelegate)
        mRootControllerDelegate->goToProfileSettings(m_CurrentUser ? &*m_CurrentUser : nullptr);
}

void KOTAN_ProfileViewController::showTermsOfUse() { showDocument("tos"); }
void KOTAN_ProfileViewController::showPrivacyPolicy() { showDocument("privacy"); }
// The about text is requested under the name "license".
void KOTAN_ProfileViewController::showAbout() { showDocument("license"); }

void KOTAN_ProfileViewController::showDocument(const std::string& name)
{
    // Makes a cancel during this request close the popup and stay on the profile, instead of going
    // back.
    m_CanCancelReload = false;
    KOTAN_PopupMessageManager::getSharedInstance()->showPopupLoadingMessage(
        KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_LOADING_STR"), this);
    // Observing starts before the request, so an answer that comes at once is not missed.
    observe(m_DocumentObserver, kDocumentRetrieved, &KOTAN_ProfileViewController::handleDocumentRetrieved);
    KOTAN_DataManager::getSharedInstance()->fetchDocument(name);
}

void KOTAN_ProfileViewController::bannerSelected()
{
    if (!m_ProfileBanner)
        return;
    KOTAN_ProfileSdk& sdk = GetKOTANProfileSdk();
    // The event number tells the own profile (80059) from another user's (80056); the values sent
    // are the banner's id and the product id taken from its link. It is logged before the link
    // opens, so a failed opening is logged too.
    sdk.LogEvent(showsCurrentUser() ? 80059 : 80056, 17, std::to_string(m_ProfileBanner->m_iBannerId), 12,
                 KOTAN_Utilities::sharedInstance()->getProdIdFromUrl(m_ProfileBanner->m_URL));
    if (!sdk.OpenURL(m_ProfileBanner->m_URL))
        KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(
            KOTAN_PopupMessageManager::kScreenPriority);
}

void KOTAN_ProfileViewController::showLaunchErrorPopup(int productId, int sellId)
{
    // The popup reports back no more than a button index, so the ids are kept for
    // errorPopupClickedButtonAtIndex.
    m_GameProdId = productId;
    m_GameSellId = sellId;
    const std::string message =
        profileReplaced(KOTAN_TextOf("KOTAN_FRIENDS_LAUNCH_MANUALLY_STR"), "%GAMENAME%", GetKOTANProfileSdk().GameName());
    KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(
        KOTAN_TextOf("KOTAN_ERROR_ERROR_TITLE_STR"), message, this, KOTAN_TextOf("KOTAN_NEWS_GET_IT_STR"), std::nullopt,
        KOTAN_PopupMessageManager::kScreenPriority);
}

bool KOTAN_ProfileViewController::errorPopupClickedButtonAtIndex(int index)
{
    // Button 0 leads on to the product's link; any other button just closes the popup.
    if (index == 0)
        buyAction(m_GameProdId, m_GameSellId);
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupErrorMessage();
    return true;
}

void KOTAN_ProfileViewController::buyAction(int productId, int sellId)
{
    KOTAN_DataManager& data = *KOTAN_DataManager::getSharedInstance();
    // Product 1 with sell id 1 is the extra entry that handleMyProfileDataRetrieved appends to the
    // own games, and it opens the general games link. Both ids must match; product 1 with another
    // sell id uses its product link.
    const std::string link =
        productId == 1 && sellId == 1 ? data.getMoreGamesLink() : data.getProductLink(productId);
    GetKOTANProfileSdk().OpenURL(link);
}

// Called when the user cancels a loading popup. Observers go first, so that ending the requests
// cannot run a handler of this screen.
void KOTAN_ProfileViewController::resultsLoadingCancelled()
{
    removeDataManagerObservers();
    KOTAN_DataManager::getSharedInstance()->cancelAllPendingNetworkRequests();
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupMessage();
    if (m_CanCancelReload) {
        if (mRootControllerDelegate)
            mRootControllerDelegate->goBackToPreviousScreen();
    } else {
        // A document request was cancelled: the profile stays, and the next cancel goes back again
        // unless another document is asked for.
        m_CanCancelReload = true;
    }
}

// --- the data layer's answers -------------------------------------------------------------------

bool KOTAN_ProfileViewController::showsCurrentUser() const
{
    // False until a profile has been stored, so in handleMyProfileDataRetrieved it may be asked
    // only after m_CurrentUser is set.
    return m_CurrentUser && m_CurrentUser->vnmobileUserId == GetKOTANProfileSdk().CurrentUser().vnmobileUserId;
}

void KOTAN_ProfileViewController::reloadProfile()
{
    fetchProfileOf(GetKOTANProfileSdk().CurrentUser());
}

void KOTAN_ProfileViewController::fetchProfileOf(const SocialUser& user)
{
    // Loads the view if needed, since the table hidden below is created in loadView.
    view();
    KOTAN_PopupMessageManager::getSharedInstance()->showPopupLoadingMessage(
        KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_LOADING_STR"), this);
    m_MainTableView->setHidden(true);
    observe(m_ProfileObserver, kProfileRetrieved, &KOTAN_ProfileViewController::handleMyProfileDataRetrieved);
    KOTAN_DataManager::getSharedInstance()->fetchProfileBatch(user);
}

void KOTAN_ProfileViewController::handleMyProfileDataRetrieved(const qf::Notification& notification)
{
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupMessage();
    const Value* profile = profileAnswerOf(notification, "fetchUserProfile");
    // An answer that is missing or no dictionary gives a blank profile instead of keeping the
    // former user's data.
    m_CurrentUser = profile && profile->IsDictionary() ? KOTAN_MyProfile::fromValue(*profile) : KOTAN_MyProfile();
    KOTAN_ProfileSdk& sdk = GetKOTANProfileSdk();
    std::vector<GameInfo> installed;
    std::vector<GameInfo> others;
    // Launchable games come first, and each group keeps the order of the answer. With A, B and C
    // of which only B is launchable, the row shows B, A, C, followed on the own profile by the
    // extra entry.
    if (const Value* games = profileAnswerOf(notification, "fetchOwnedGames"); games && games->IsArray())
        for (const Value& entry : games->Elements()) {
            GameInfo game = UnarchiveGameInfo(entry);
            (sdk.IsAppLaunchableOnDevice(game.m_sellId, game.m_productId) ? installed : others)
                .push_back(std::move(game));
        }
    installed.insert(installed.end(), others.begin(), others.end());
    if (showsCurrentUser()) {
        GameInfo moreGames;
        moreGames.m_productId = 1;
        moreGames.m_sellId = 1;
        installed.push_back(moreGames);
    }
    m_Games = std::move(installed);
    m_MainTableView->setHidden(false);
    // The profile is shown without waiting for the banner, which adds its row through a second
    // reload.
    reloadData();
    stopObserving(m_ProfileObserver);
    observe(m_BannerObserver, kProfileBannerRetrieved, &KOTAN_ProfileViewController::handleBannerRetrieved);
    KOTAN_DataManager::getSharedInstance()->fetchBanner(showsCurrentUser() ? kOwnProfileBannerType
                                                                           : kOtherProfileBannerType);
}

void KOTAN_ProfileViewController::handleBannerRetrieved(const qf::Notification& notification)
{
    if (!m_BackPressed) {
        const Value* list = profileAnswerOf(notification, "fetchBanner:");
        // Only the first banner of the list is used. An empty or unfit answer leaves the stored
        // banner, if any, in place.
        if (list && list->IsArray() && !list->Elements().empty() && list->Elements().front().IsDictionary())
            m_ProfileBanner = UnarchiveBanner(list->Elements().front());
        reloadData();
    }
    stopObserving(m_BannerObserver);
}

void KOTAN_ProfileViewController::handleDocumentRetrieved(const qf::Notification& notification)
{
    // The document request is over, so a later cancel of a loading popup means leaving the screen
    // again.
    m_CanCancelReload = true;
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupMessage();
    const Value* document = profileAnswerOf(notification, "fetchDocument:");
    // A missing answer, one that is not text and an empty text all end up as an empty string and
    // so as an error popup, whose wording depends on whether the network is reachable.
    const std::string html = document && document->IsText() ? document->AsText() : std::string();
    if (!html.empty()) {
        displayHTMLModalView(html);
    } else if (GetKOTANProfileSdk().IsConnectedToNetwork()) {
        KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(
            KOTAN_PopupMessageManager::kScreenPriority);
    } else {
        KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(
            KOTAN_TextOf("KOTAN_ERROR_ERROR_TITLE_STR"), KOTAN_TextOf("KOTAN_ERROR_Velora_NET_NOT_REACHED_STR"),
            nullptr, KOTAN_TextOf("KOTAN_LOGIN_OK_STR"), std::nullopt, KOTAN_PopupMessageManager::kScreenPriority);
    }
    stopObserving(m_DocumentObserver);
}

void KOTAN_ProfileViewController::displayHTMLModalView(const std::string& html)
{
    // At most one viewer exists; the old view is taken out of its parent before its controller is
    // dropped.
    if (m_WebViewController) {
        if (m_WebViewController->isViewLoaded())
            m_WebViewController->view()->removeFromSuperview();
        m_WebViewController.reset();
    }
    m_WebViewController = HTMLDocumentViewController::initFromNib();
    // Kept before any placement, as placeWebViewController computes each frame from it.
    m_WebViewOriginalRect = m_WebViewController->view()->frame();
    // The viewer goes beside this view, not into it. Without a parent it is created but not shown.
    if (qf::ui::View* parent = view()->superview())
        parent->addSubview(m_WebViewController->view());
    placeWebViewController();
    m_WebViewController->displayHTML(html);
}

void KOTAN_ProfileViewController::placeWebViewController()
{
    if (!m_WebViewController || !m_WebViewController->isViewLoaded())
        return;
    // Starting from the original frame keeps repeated calls from adding up: with original x 0 and
    // this view at 80, the result is 80 after each rotation, not 160.
    qf::ui::Rect rect = m_WebViewOriginalRect;
    const int mode = uiMode();
    if (mRootControllerDelegate &&
        (mode == 1 || mode == 2 || (mode == 3 && KOTAN_UniversalUtilities::sharedInstance()->isLandscape()))) {
        rect.origin.x += view()->frame().origin.x;
        rect.size.height = mRootControllerDelegate->getMainRect().size.height;
        if (mode == 2) {
            rect.origin.y = 0;
            // Mode 2 replaces the main rectangle's height by this view's height plus the
            // navigation bar, the background height reloadData worked with: 436 and 44 give 480.
            rect.size.height = view()->frame().size.height + mRootControllerDelegate->getNavBarHeight();
        }
    }
    m_WebViewController->view()->setFrame(rect);
}

} // namespace zorb
