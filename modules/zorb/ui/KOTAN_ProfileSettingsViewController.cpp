/*
 * Runs a settings screen as a table of nine rows in which one row at a time, named by
 * mCurrentEditingRow, is swapped for an editor cell. The cells are filled from a working copy of
 * the profile, and an editor's changes go back into that copy through cellModified. saveCell turns
 * the edited row into one request, listens for a single notification and shows a loading popup;
 * when the answer comes, the working copy becomes mMyProfile and the table is reloaded without an
 * editor. The row number ties everything together, so heights, cell classes, contents, write-back
 * and request must agree on it. Text field callbacks rely on mCurrentTextFieldType, which is set
 * when a row's editor is filled.
 */
#include "zorb/ui/KOTAN_ProfileSettingsViewController.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/overlay/KOTANUIRootControllerDelegate.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/overlay/KOTAN_Utilities.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingChoiceCells.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingFacebookCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingImageCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingPasswordCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingTextCells.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"

#include <algorithm>
#include <cstdio>

namespace zorb {

namespace {

// saveCell subscribes to this notification name; the key below finds the answer inside the
// notification's userInfo, where element 0 holds the result.
constexpr const char* kSettingsSaveRetrieved = "DM_SAVE_SETTINGS_RETRIEVED";
constexpr const char* kSettingsSaveAnswerKey = "saveProfileSettings:values:";
// Handed to the layout source together with the nib name. loadView takes the real size from the
// source's view, not from here.
const qf::ui::Size kSettingsDefaultSize{320, 367};

// The rows' titles, in row order.
constexpr const char* kSettingsRowTitles[KOTAN_ProfileSettingsViewController::kRowCount] = {
    "KOTAN_PROFILE_PROFILE_PRIVACY_STR",  "KOTAN_PROFILE_SETTINGS_EMAIL_STR",
    "KOTAN_PROFILE_SETTINGS_MY_IMAGE_STR", "KOTAN_PROFILE_SETTINGS_REAL_NAME_STR",
    "KOTAN_PROFILE_SETTINGS_GENDER_STR",  "KOTAN_PROFILE_SETTINGS_MOBILE_STR",
    "KOTAN_PROFILE_SETTINGS_PASSWORD_STR", "KOTAN_PROFILE_SETTINGS_FACEBOOKSETTINGS_STR",
    "KOTAN_PROFILE_SETTINGS_NEWSSETTINGS_STR"};

// The back button's touch area: a finger going down shows the pressed look,
// one that leaves without lifting on it the resting look again.
class SettingsBackTouch : public qf::ui::Button {
public:
    // The screen is kept by reference, so this button must get no touches once the screen is gone.
    SettingsBackTouch(const qf::ui::Rect& frame, KOTAN_ProfileSettingsViewController& screen)
        : qf::ui::Button(frame), m_Screen(screen)
    {
    }
    // The redraw this starts leaves the button itself in place, which is why the base class can go
    // on handling the same touch afterwards.
    void touchesBegan(const qf::ui::Touch& touch) override
    {
        m_Screen.backTouchDown();
        qf::ui::Button::touchesBegan(touch);
    }
    // A finger lifted on the button goes the other way: its action runs backBtnPressed, which
    // restores the resting look itself.
    void touchesCancelled(const qf::ui::Touch& touch) override
    {
        m_Screen.backTouchUp();
        qf::ui::Button::touchesCancelled(touch);
    }

private:
    KOTAN_ProfileSettingsViewController& m_Screen;
};

// Only a space or tab divides a first name from a last name. The wider set below, with line
// breaks, is used for trimming the ends.
bool settingsIsBlank(char c) { return c == ' ' || c == '\t'; }
bool settingsIsSpace(char c) { return settingsIsBlank(c) || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Goes through the password cell's counter, so the name and typing limits count text in the same
// way as the password marks do.
int settingsCharacters(const std::string& text) { return KOTAN_ProfileSettingsEditingPasswordCell::characterCount(text); }

// The first `count` characters of UTF-8 text.
std::string settingsFirstCharacters(const std::string& text, int count)
{
    // A byte position that moves forward one whole character per round. A count larger than the
    // text returns the whole text, and a count of zero returns an empty string.
    size_t at = 0;
    for (int taken = 0; at < text.size() && taken < count; ++taken) {
        ++at;
        // Bytes of the form 10xxxxxx continue the character before them and must not be cut off
        // from it. With "aéb" and a count of 2 the position goes to 1, then past both bytes of é
        // to 3, giving "aé".
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return text.substr(0, at);
}

// The save request carries its switches as text, so a boolean becomes "1" or "0" here.
std::string settingsFlag(bool value) { return value ? "1" : "0"; }

// The working copy's names, number and gender live in its profile too:
// every copy of a record takes them from there.
void settingsKeepInProfile(KOTAN_MyProfile& copy)
{
    // An existing profile is changed rather than rebuilt, so its other fields survive; a copy that
    // has none yet starts from an empty one. Call this after each change to one of the four
    // fields, or a later copy of the record brings the old values back.
    IdentityUserProfile profile = copy.profile.value_or(IdentityUserProfile());
    profile.firstName = copy.firstName;
    profile.lastName = copy.lastName;
    profile.gender = copy.gender;
    profile.mobileNumber = copy.mobileNumber;
    copy.setProfile(profile);
}

} // namespace

KOTAN_ProfileSettingsViewController::KOTAN_ProfileSettingsViewController() = default;

KOTAN_ProfileSettingsViewController::~KOTAN_ProfileSettingsViewController()
{
    // The observer's callback captures this screen, so it must not outlive it.
    removeDataManagerObservers();
    if (mMainTableView) {
        // The table knows the screen only by plain pointers and is shared with the view tree. If
        // something else still holds the table, it must stop asking a destroyed screen for rows.
        mMainTableView->setDataSource(nullptr);
        mMainTableView->setTableDelegate(nullptr);
    }
}

// Builds the view tree from frames looked up by name in the layout, each with a fallback
// rectangle, and hands the finished root to setView.
void KOTAN_ProfileSettingsViewController::loadView()
{
    const KOTAN_LayoutSource source(getNibName(), kSettingsDefaultSize);
    const qf::ui::Size size = source.view()->frame().size;
    auto root = std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, size.width, size.height));
    // The layout's view becomes a child of the new root, so any offset it had in the layout is
    // dropped and it fills the root from the corner.
    source.view()->setFrame(qf::ui::MakeRect(0, 0, size.width, size.height));
    root->addSubview(source.view());
    m_PageTitle = std::make_shared<qf::ui::Label>(source.frame("m_PageTitle", qf::ui::MakeRect(80, 8, 160, 24)));
    m_PageTitle->setFont(KOTAN_ArialFont(15.0f));
    m_BackView = std::make_shared<qf::ui::View>(source.frame("m_BackView", qf::ui::MakeRect(6, 6, 60, 28)));
    mContentView = std::make_shared<qf::ui::View>(
        source.frame("mContentView", qf::ui::MakeRect(0, 40, size.width, size.height - 40)));
    const qf::ui::Rect content = mContentView->frame();
    // The table lies inside the content view, so it starts at 0, 0 in that view's coordinates and
    // takes only the size from the frame above.
    mMainTableView = std::make_shared<qf::ui::TableView>(
        qf::ui::MakeRect(0, 0, content.size.width, content.size.height));
    mMainTableView->setDataSource(this);
    mMainTableView->setTableDelegate(this);
    mContentView->addSubview(mMainTableView);
    root->addSubview(mContentView);
    root->addSubview(m_PageTitle);
    root->addSubview(m_BackView);
    setView(root);
}

void KOTAN_ProfileSettingsViewController::viewDidLoad()
{
    // Modes that lie on their side lose 58 points of table height. With the fallback frames the
    // content is 367 - 40 = 327 high, which leaves a table of 269. In mode 3 resetFrames later
    // sets its own fixed height instead.
    const int mode = uiMode();
    if (mode == 1 || (mode == 3 && KOTAN_UniversalUtilities::sharedInstance()->isLandscape())) {
        qf::ui::Rect frame = mMainTableView->frame();
        frame.size.height -= 58.0f;
        mMainTableView->setFrame(frame);
    }
}

int KOTAN_ProfileSettingsViewController::uiMode() const
{
    // Without a root delegate the screen behaves as mode 0, so callers need no check of their own.
    return mRootControllerDelegate ? mRootControllerDelegate->getKOTANUIMode() : 0;
}

std::string KOTAN_ProfileSettingsViewController::getNavTitle()
{
    return KOTAN_TextOf("KOTAN_CAT_PROFILE_STR");
}

void KOTAN_ProfileSettingsViewController::setMMyProfile(const KOTAN_MyProfile* profile)
{
    // The profile is copied, so the caller's object is not needed afterwards. Null clears the
    // stored profile.
    mMyProfile = profile ? std::optional<KOTAN_MyProfile>(*profile) : std::nullopt;
    // The working copy is replaced as well, which discards edits that were not saved. It is never
    // absent: without a profile it is an empty record, so the rows can still be filled.
    m_TempModificationProfile = profile ? KOTAN_MyProfile::initFromOtherProfile(*profile) : KOTAN_MyProfile();
}

void KOTAN_ProfileSettingsViewController::redrawBackButton(bool pressed)
{
    // There is nothing to draw into until loadView has made the view.
    if (!m_BackView)
        return;
    const qf::ui::Rect frame = m_BackView->frame();
    // The touch area stays while the drawing under it is replaced: a redraw
    // happens while a finger is on it.
    if (!m_BackTouch) {
        auto touch = std::make_shared<SettingsBackTouch>(qf::ui::MakeRect(0, 0, frame.size.width, frame.size.height), *this);
        touch->addAction([this](qf::ui::Button&) { backBtnPressed(); });
        m_BackTouch = touch;
    }
    // The loop runs over a copy of the list, because removing a subview changes the list being
    // walked.
    for (const auto& subview : std::vector<std::shared_ptr<qf::ui::View>>(m_BackView->subviews()))
        if (subview != m_BackTouch)
            subview->removeFromSuperview();
    // Index 0 puts the drawing beneath the touch area, so the touch area keeps receiving the
    // finger.
    m_BackView->insertSubviewAtIndex(KOTAN_Utilities::sharedInstance()->getBackButton(
                                         KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_BACK_STR"), frame, pressed),
                                     0);
    // The touch area is attached on the first drawing only; later redraws find it still in place.
    if (m_BackTouch->superview() != m_BackView.get())
        m_BackView->addSubview(m_BackTouch);
}

void KOTAN_ProfileSettingsViewController::viewWillAppear(bool animated)
{
    // Asks for the view first, because the lines below use the table and title that loadView
    // creates.
    view();
    // A text field may have left scrolling switched off when the screen was last shown.
    mMainTableView->setScrollEnabled(true);
    m_PageTitle->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_TAB_STR")));
    for (const qf::ui::IndexPath& path : mMainTableView->indexPathsForVisibleRows())
        if (auto cell = std::dynamic_pointer_cast<KOTAN_TableViewCell>(mMainTableView->cellForRowAtIndexPath(path)))
            cell->viewWillAppear(true);
    redrawBackButton(false);
    // Makes editorFor empty the password editor the next time it is asked for one. Later requests
    // during the same appearance keep what was typed.
    resetPassword = true;
    // Forgets any jump made for a text field, so the next field to begin editing records the
    // table's offset afresh.
    mJumpToContentOffset = false;
    mCurrentTextFieldType = PlainField;
    // The gallery decides both the height of the image editor and the avatars it offers; until
    // there is one the row is sized for zero avatars.
    mAvatarGallery = KOTAN_DataManager::getSharedInstance()->getAvatarGallery();
    KOTANUIViewController::viewWillAppear(animated);
    // Comes last because in mode 3 it also closes a row still being edited and reloads the table.
    resetFrames();
}

void KOTAN_ProfileSettingsViewController::openingView()
{
    KOTANUIViewController::openingView();
    view();
    // The screen opens with no row in editing, and the reload must follow so that the table drops
    // the editor's cell and height.
    mCurrentEditingRow.reset();
    reloadData();
    // Only a table that was scrolled down is moved, to 6 points above its first row and without
    // animation.
    if (mMainTableView->contentOffset().y > 0)
        mMainTableView->setContentOffset(qf::ui::Point{0, -6}, false);
}

void KOTAN_ProfileSettingsViewController::closingView()
{
    KOTANUIViewController::closingView();
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupMessage();
    // An answer that arrives after closing no longer reaches handleSaveProfileRetrieved.
    removeDataManagerObservers();
}

// Coming back to the screen undoes what a focused text field did to the table: scrolling is on
// again and the earlier offset returns.
void KOTAN_ProfileSettingsViewController::resumingView() { hideKeyboard(); }

void KOTAN_ProfileSettingsViewController::orientationChanged()
{
    KOTANUIViewController::orientationChanged();
    resetFrames();
}

void KOTAN_ProfileSettingsViewController::removeDataManagerObservers()
{
    // Does nothing when no save is waiting, so it can be called again from any path that ends or
    // replaces one.
    if (m_SaveObserver)
        qf::NotificationCenter::defaultCenter().removeObserver(*m_SaveObserver);
    m_SaveObserver.reset();
}

void KOTAN_ProfileSettingsViewController::closeEditedRow()
{
    // The editor is held weakly, since the table may have let go of its cell; in that case there
    // is nothing to cancel and only the row is forgotten.
    if (const auto editor = mCurrentEditingCell.lock(); mCurrentEditingRow && editor) {
        editor->cancelEditingCell();
        if (uiMode() != 2) {
            // With the flag cleared, this screen's hideKeyboard turns scrolling on but leaves the
            // offset alone. Mode 2 skips this step.
            mJumpToContentOffset = false;
            if (mMainTableView)
                editor->hideKeyboard(mMainTableView.get());
        }
    }
    // The row must be forgotten before the reload, because the table asks for heights and cells
    // again and would otherwise get the editor back.
    mCurrentEditingRow.reset();
    reloadData();
}

void KOTAN_ProfileSettingsViewController::resetFrames()
{
    // Rotation can be reported before the view exists; the frames are then set on the next
    // appearance.
    if (!isViewLoaded())
        return;
    KOTAN_UniversalUtilities& device = *KOTAN_UniversalUtilities::sharedInstance();
    const int mode = uiMode();
    // Stretches table and content by the same amount, keeping the table 15 points shorter. A delta
    // of 88, for example, gives a table of 427 and a content view of 442.
    auto tallFrames = [&]() {
        const float delta = device.getTallDisplayHeightDelta();
        mMainTableView->setFrame(qf::ui::MakeRect(0, 0, 320, 339.0f + delta));
        qf::ui::Rect content = mContentView->frame();
        content.size.height = 354.0f + delta;
        mContentView->setFrame(content);
    };
    if (mode == 3) {
        if (device.isLandscape())
            mMainTableView->setFrame(qf::ui::MakeRect(0, 0, 320, 281));
        else if (device.isTallDisplay())
            tallFrames();
        else
            mMainTableView->setFrame(qf::ui::MakeRect(0, 0, 320, 339));
        // In mode 3 the table's size may just have changed under an open editor, so the row is
        // closed instead of being placed again.
        if (mCurrentEditingRow)
            closeEditedRow();
    } else if (mode == 0 && device.isTallDisplay()) {
        // Mode 0 on a display that is not tall keeps the frames from loadView. Modes 1 and 2 are
        // also left alone here; reloadData sizes mode 2.
        tallFrames();
    }
    const qf::ui::Rect frame = mMainTableView->frame();
    char line[200];
    // The buffer's size is passed along, so an unusually long line is cut rather than written past
    // its end.
    std::snprintf(line, sizeof line,
                  "| KOTAN_ProfileSettingsViewController - mMainTableView.frame = (%.2f, %.2f) (%.2f, %.2f)",
                  frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    PRINT_LOG("/" + std::string(40, '='));
    PRINT_LOG(line);
    PRINT_LOG("\\" + std::string(40, '='));
}

void KOTAN_ProfileSettingsViewController::reloadData()
{
    if (!isViewLoaded())
        return;
    // The remembered texts are keyed by field address, and a reload may give the same field to
    // another row. An old entry would then be compared with text it has nothing to do with.
    m_AcceptedTexts.clear();
    mMainTableView->reloadData();
    if (uiMode() != 2 || !mRootControllerDelegate)
        return;
    // The tablet's screen is as tall as its rows: the background settles on
    // a height and the content, table and screen follow it.
    KOTANUIRootControllerDelegate& root = *mRootControllerDelegate;
    const float navBar = root.getNavBarHeight();
    const float top = mContentView->frame().origin.y + navBar;
    // Asks for room for all the rows and works on with what was granted. With a navigation bar of
    // 44, content starting at 40 and rows of 500, top is 84 and 584 is requested; if 700 is
    // granted, the content becomes 616 high and the screen 656.
    const float granted = root.resizeView(mMainTableView->contentSize().height + top);
    qf::ui::Rect content = mContentView->frame();
    // A grant smaller than the space above the content gives a height of zero instead of a
    // negative one.
    content.size.height = std::max(0.0f, granted - top);
    mContentView->setFrame(content);
    mMainTableView->setFrame(qf::ui::MakeRect(content.origin.x, 0, content.size.width, content.size.height));
    qf::ui::Rect own = view()->frame();
    own.size.height = std::max(0.0f, granted - navBar);
    view()->setFrame(own);
}

// --- the table -------------------------------------------------------------------------

int KOTAN_ProfileSettingsViewController::numberOfRowsInSection(qf::ui::TableView&, int) { return kRowCount; }

float KOTAN_ProfileSettingsViewController::heightForRowAtIndexPath(qf::ui::TableView&, qf::ui::IndexPath path)
{
    // Every row except the edited one has its closed height, and only the image row has a closed
    // height of its own.
    if (!mCurrentEditingRow || mCurrentEditingRow->row != path.row)
        return path.row == 2 ? KOTAN_ProfileSettingsEditImageCell::kHeight : KOTAN_ProfileSettingsEditCell::kHeight;
    // These cases must name the same editor classes as editorFor, or a cell would be given the
    // height of another. The image editor grows with the number of avatars.
    switch (path.row) {
    case 0: return KOTAN_ProfileSettingsEditingPrivacyCell::kHeight;
    case 1: return KOTAN_ProfileSettingsEditingEmailCell::kHeight;
    case 2:
        return KOTAN_ProfileSettingsEditingImageCell::getNewHeight(
            mAvatarGallery ? static_cast<int>(mAvatarGallery->avatars.size()) : 0);
    case 3:
    case 5: return KOTAN_ProfileSettingsEditingTextCell::kHeight;
    case 4: return KOTAN_ProfileSettingsEditingGenderCell::kHeight;
    case 6: return KOTAN_ProfileSettingsEditingPasswordCell::kHeight;
    case 7: return KOTAN_ProfileSettingsEditingFacebookCell::kHeight;
    case 8: return KOTAN_ProfileSettingsEditingAutoPostingCell::kHeight;
    default: return KOTAN_ProfileSettingsEditCell::kHeight;
    }
}

template <class Cell>
std::shared_ptr<Cell> KOTAN_ProfileSettingsViewController::cellOf(qf::ui::TableView& table, const char* identifier)
{
    // The cast gives null both when the table has no spare cell and when the spare one is of
    // another class; either way a new cell is made.
    std::shared_ptr<Cell> cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell)
        cell = KOTAN_TableViewCell::createCell<Cell>();
    // Last resort when createCell yields nothing: the cell is built directly and has to be
    // initialized by hand. The method therefore never returns null.
    if (!cell) {
        cell = std::make_shared<Cell>();
        cell->initialize();
    }
    return cell;
}

std::shared_ptr<KOTAN_ProfileSettingsEditCell> KOTAN_ProfileSettingsViewController::editorFor(qf::ui::TableView& table,
                                                                                             int row)
{
    switch (row) {
    case 0: return cellOf<KOTAN_ProfileSettingsEditingPrivacyCell>(table, "CellEditPrivacy");
    case 1: return cellOf<KOTAN_ProfileSettingsEditingEmailCell>(table, "CellEditEmail");
    case 2: return cellOf<KOTAN_ProfileSettingsEditingImageCell>(table, "CellEditImage");
    // The name and mobile rows share one class and one identifier, so a cell used for one may come
    // back for the other. fillRow sets title and value each time.
    case 3:
    case 5: return cellOf<KOTAN_ProfileSettingsEditingTextCell>(table, "CellEditText");
    case 4: return cellOf<KOTAN_ProfileSettingsEditingGenderCell>(table, "CellEditGender");
    case 6: {
        auto editor = cellOf<KOTAN_ProfileSettingsEditingPasswordCell>(table, "CellEditPassword");
        // The flag is set when the screen appears and used up here, so only the first password
        // editor after that starts empty.
        if (resetPassword) {
            resetPassword = false;
            editor->resetCell();
        } else {
            // A reused editor keeps what was typed; its marks are worked
            // out again from the two fields.
            const std::string password = KOTAN_SettingsFieldText(*editor->getMPasswordTxtFieldView());
            const std::string confirmation = KOTAN_SettingsFieldText(*editor->getMConfirmPasswordTxtFieldView());
            const int length = KOTAN_ProfileSettingsEditingPasswordCell::characterCount(password);
            // Length is judged before content: "abc" gives 1 for its length, "ab c" has four
            // characters but gives 2 for the space, and "abcd" gives 0.
            const int validity = length < 4 || length > 16                   ? 1
                                 : password.find(' ') != std::string::npos ? 2
                                                                           : 0;
            // An empty password gets no marks at all, not the mark for being too short.
            if (password.empty()) {
                editor->hideValidImages();
            } else {
                editor->setPasswordValidity(validity);
                const int confirmLength = KOTAN_ProfileSettingsEditingPasswordCell::characterCount(confirmation);
                // A mismatch outranks the length: "abcd" against "abce" gives 3, while "abc" typed
                // twice matches but gives 1.
                editor->setConfirmPasswordValidImage(password != confirmation                ? 3
                                                     : confirmLength < 4 || confirmLength > 16 ? 1
                                                                                               : 0);
            }
        }
        return editor;
    }
    case 7: {
        auto editor = cellOf<KOTAN_ProfileSettingsEditingFacebookCell>(table, "CellEditFacebook");
        editor->checkLogInState();
        // This passes on the stored value; the choice shown is set later by fillRow, which uses 0
        // when Facebook is not logged in.
        editor->setSearchableFetched(m_TempModificationProfile.getFacebookDiscoverable());
        return editor;
    }
    case 8: return cellOf<KOTAN_ProfileSettingsEditingAutoPostingCell>(table, "CellEditAutoPost");
    default: return cellOf<KOTAN_ProfileSettingsEditCell>(table, KOTAN_ProfileSettingsEditCell::kReuseIdentifier);
    }
}

std::shared_ptr<qf::ui::TableViewCell> KOTAN_ProfileSettingsViewController::cellForRowAtIndexPath(
    qf::ui::TableView& table, qf::ui::IndexPath path)
{
    const bool editing = mCurrentEditingRow && mCurrentEditingRow->row == path.row;
    // With no row in editing, an editor remembered from before must not be reached through the
    // weak pointer any more.
    if (!mCurrentEditingRow)
        mCurrentEditingCell.reset();
    std::shared_ptr<KOTAN_ProfileSettingsEditCell> cell;
    if (!editing) {
        if (path.row == 2) {
            auto image = cellOf<KOTAN_ProfileSettingsEditImageCell>(table, KOTAN_ProfileSettingsEditImageCell::kReuseIdentifier);
            // Until the avatar has been fetched its image address is not used and the cell keeps
            // the icon it has.
            if (m_TempModificationProfile.isAvatarFetched)
                image->setIcon(m_TempModificationProfile.avatar.imageUrl);
            cell = image;
        } else {
            cell = cellOf<KOTAN_ProfileSettingsEditCell>(table, KOTAN_ProfileSettingsEditCell::kReuseIdentifier);
        }
    } else {
        cell = editorFor(table, path.row);
    }
    // The cell is filled and given its delegate and path before viewWillAppear runs, so that call
    // finds the row's current data.
    fillRow(*cell, path.row, editing);
    cell->setMDelegate(this);
    cell->setMIndexPath(path);
    cell->viewWillAppear(false);
    if (editing)
        if (auto editor = std::dynamic_pointer_cast<KOTAN_ProfileSettingsEditingCell>(cell))
            mCurrentEditingCell = editor;
    return cell;
}

void KOTAN_ProfileSettingsViewController::fillRow(KOTAN_ProfileSettingsEditCell& cell, int row, bool editing)
{
    const KOTAN_MyProfile& copy = m_TempModificationProfile;
    // Cells are reused, and the privacy, image, Facebook and news rows set no value below. Without
    // this they would show the text of the row the cell served before.
    cell.setValue(std::nullopt);
    if (row >= 0 && row < kRowCount)
        cell.setTitle(KOTAN_TextOf(kSettingsRowTitles[row]));
    switch (row) {
    case 0:
        if (editing)
            if (auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingPrivacyCell*>(&cell))
                editor->setPrivacy(copy.getPrivacy());
        break;
    case 1:
        cell.setValue(copy.email);
        // The editor works with choices, the profile with a yes or no: 0 stands for discoverable
        // and 2 for not. cellModified reads it back the same way, taking only 0 as discoverable.
        if (editing)
            if (auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingEmailCell*>(&cell))
                editor->setEmailPrivacy(copy.getEmailDiscoverable() ? 0 : 2);
        break;
    case 2:
        if (editing)
            if (auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingImageCell*>(&cell)) {
                if (copy.isAvatarFetched)
                    editor->setIcon(copy.avatar.imageUrl);
                // A reused editor still holds the avatars of its last use, so they are removed
                // before the gallery is added again.
                editor->removeAvatars();
                if (mAvatarGallery)
                    for (const IdentityAvatar& avatar : mAvatarGallery->avatars)
                        editor->addAvatar(avatar);
            }
        break;
    case 3:
        // The space is added only when there is a last name, so "Ann" alone gets no trailing
        // blank. splitRealName takes the joined text apart again after editing.
        cell.setValue(copy.lastName.empty() ? copy.firstName : copy.firstName + " " + copy.lastName);
        // From here on the text field callbacks know which limit and clean-up apply. The mobile
        // and password rows do the same.
        if (editing)
            mCurrentTextFieldType = RealNameField;
        break;
    case 4:
        // A gender other than 0 or 1 leaves the value empty, and saveCell refuses to send it.
        if (copy.gender == 0)
            cell.setValue(KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_MALE_STR"));
        else if (copy.gender == 1)
            cell.setValue(KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_FEMALE_STR"));
        if (editing)
            if (auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingGenderCell*>(&cell))
                editor->setGender(copy.gender);
        break;
    case 5:
        cell.setValue(copy.mobileNumber);
        if (editing)
            mCurrentTextFieldType = MobileField;
        break;
    case 6:
        // A fixed mask, which tells nothing about the password or its length.
        cell.setValue(std::string("******"));
        if (editing)
            mCurrentTextFieldType = PasswordField;
        break;
    case 7:
        if (editing)
            if (auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingFacebookCell*>(&cell))
                editor->setSearchable(KOTAN_DataManager::getSharedInstance()->isFBLoggedIn()
                                          ? copy.getFacebookDiscoverable()
                                          : 0);
        break;
    case 8:
        if (editing)
            if (auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingAutoPostingCell*>(&cell)) {
                editor->getMButScores()->setSelected(copy.getScoresNewsEnabled());
                editor->getMButAchievements()->setSelected(copy.getAchievementsNewsEnabled());
                editor->getMButGamesPlayed()->setSelected(copy.getGamesPlayedNewsEnabled());
            }
        break;
    default: break;
    }
}

std::optional<qf::ui::IndexPath> KOTAN_ProfileSettingsViewController::willSelectRowAtIndexPath(qf::ui::TableView& table,
                                                                                             qf::ui::IndexPath path)
{
    // Scrolling is switched off while a text field is being edited, so it serves here as the sign
    // of an open keyboard. A tap on a row then only closes the keyboard, and returning no path
    // keeps the row from being selected.
    if (table.isScrollEnabled())
        return path;
    if (const auto editor = mCurrentEditingCell.lock())
        editor->hideKeyboard(&table);
    return std::nullopt;
}

// --- editing ------------------------------------------------------------------------------

void KOTAN_ProfileSettingsViewController::editSetting(const qf::ui::IndexPath& path)
{
    // Set before the reload, since heightForRowAtIndexPath and cellForRowAtIndexPath decide by it
    // which row becomes an editor.
    mCurrentEditingRow = path;
    // The earlier row's editor is no longer the one edited.
    mCurrentEditingCell.reset();
    // Each edit starts from the stored profile, so changes left over from an earlier row that was
    // not saved do not slip in. Without a stored profile the working copy stays as it is.
    if (mMyProfile)
        m_TempModificationProfile = KOTAN_MyProfile::initFromOtherProfile(*mMyProfile);
    reloadData();
    if (!mMainTableView)
        return;
    // The edited row in the middle of the table.
    const qf::ui::Rect row = mMainTableView->rectForRowAtIndexPath(path);
    // A row at 200 that is 180 high in a table of 339 gives 200 + 90 - 169.5 = 120.5. Rows near
    // the top would give a negative offset, which the next line raises to 0.
    const float y = row.origin.y + row.size.height / 2.0f - mMainTableView->frame().size.height / 2.0f;
    mMainTableView->setContentOffset(qf::ui::Point{0, std::max(0.0f, y)}, false);
}

// Everything after the first run of blanks is the last name: "  Ann  Mary Lee " gives "Ann" and
// "Mary Lee". A single word becomes the first name with an empty last name, and text of spaces
// alone gives two empty strings.
std::pair<std::string, std::string> KOTAN_ProfileSettingsViewController::splitRealName(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && settingsIsSpace(text[begin]))
        ++begin;
    while (end > begin && settingsIsSpace(text[end - 1]))
        --end;
    const std::string trimmed = text.substr(begin, end - begin);
    // The distance equals the length when no blank is found, which the next line uses to recognize
    // a single word.
    const size_t blank = std::find_if(trimmed.begin(), trimmed.end(), settingsIsBlank) - trimmed.begin();
    if (blank == trimmed.size())
        return {trimmed, std::string()};
    size_t rest = blank;
    while (rest < trimmed.size() && settingsIsBlank(trimmed[rest]))
        ++rest;
    return {trimmed.substr(0, blank), trimmed.substr(rest)};
}

void KOTAN_ProfileSettingsViewController::cellModified(KOTAN_ProfileSettingsEditingCell& cell)
{
    const int row = cell.getMIndexPath() ? cell.getMIndexPath()->row : -1;
    // A mismatch is only logged. The cell's own row decides which fields are written, and a cell
    // without a path gives -1, which writes nothing.
    if (!mCurrentEditingRow || mCurrentEditingRow->row != row)
        PRINT_LOG("ProfileSettingsViewController::cellModified, currentEditingRow does not match cellRow!");
    KOTAN_MyProfile& copy = m_TempModificationProfile;
    switch (row) {
    case 0:
        if (auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingPrivacyCell*>(&cell))
            copy.setPrivacy(editor->getPrivacy());
        break;
    case 1:
        if (auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingEmailCell*>(&cell))
            copy.setEmailDiscoverable(editor->getEmailPrivacy() == 0);
        break;
    case 2:
        if (auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingImageCell*>(&cell))
            if (std::optional<IdentityAvatar> avatar = editor->getSelectedAvatar()) {
                copy.avatar = *avatar;
                copy.isAvatarFetched = true;
            }
        break;
    case 3:
        if (auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingTextCell*>(&cell)) {
            auto [first, last] = splitRealName(editor->getValue());
            copy.firstName = std::move(first);
            copy.lastName = std::move(last);
            settingsKeepInProfile(copy);
        }
        break;
    case 4:
        if (auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingGenderCell*>(&cell)) {
            copy.gender = editor->getGender();
            settingsKeepInProfile(copy);
        }
        break;
    case 5:
        if (auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingTextCell*>(&cell)) {
            const std::string text = editor->getValue();
            // If the number cannot be formatted, the text is kept as typed.
            copy.mobileNumber = KOTAN_Utilities::sharedInstance()->formatPhoneNumber(text).value_or(text);
            settingsKeepInProfile(copy);
        }
        break;
    case 6:
        if (auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingPasswordCell*>(&cell))
            copy.setPassword(KOTAN_SettingsFieldText(*editor->getMPasswordTxtFieldView()));
        break;
    case 7:
        if (auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingFacebookCell*>(&cell))
            copy.setFacebookDiscoverable(editor->getSearchable());
        break;
    case 8:
        if (auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingAutoPostingCell*>(&cell)) {
            copy.setScoresNewsEnabled(editor->getMButScores()->isSelected());
            copy.setAchievementsNewsEnabled(editor->getMButAchievements()->isSelected());
            copy.setGamesPlayedNewsEnabled(editor->getMButGamesPlayed()->isSelected());
        }
        break;
    default: break;
    }
}

void KOTAN_ProfileSettingsViewController::showSaveError(const char* messageKey)
{
    // The popup has a single button and this screen as its delegate, so the press is answered by
    // errorPopupClickedButtonAtIndex.
    KOTAN_PopupMessageManager::getSharedInstance()->showPopupErrorMessage(
        KOTAN_TextOf("KOTAN_ERROR_ERROR_TITLE_STR"), KOTAN_TextOf(messageKey), this, KOTAN_TextOf("KOTAN_LOGIN_OK_STR"),
        std::nullopt, KOTAN_PopupMessageManager::kScreenPriority);
}

void KOTAN_ProfileSettingsViewController::sendProfileSettings(int settingType, const Value& values)
{
    KOTAN_DataManager::getSharedInstance()->saveProfileSettings(settingType, values);
}

void KOTAN_ProfileSettingsViewController::saveCell(const qf::ui::IndexPath&)
{
    // The row comes from mCurrentEditingRow, not from the path passed in, so nothing is sent when
    // no row is open.
    if (!mCurrentEditingRow)
        return;
    KOTAN_MyProfile& copy = m_TempModificationProfile;
    int type = RealNameSetting;
    Value values = Value::MakeDictionary();
    // When this turns false an empty Value is sent in place of the dictionary.
    bool withValues = true;
    switch (mCurrentEditingRow->row) {
    case 0:
        type = PrivacySetting;
        values.SetText("privacy", std::to_string(copy.getPrivacy()));
        break;
    case 1:
        type = EmailSetting;
        values.SetText("emailDiscoverable", settingsFlag(copy.getEmailDiscoverable()));
        break;
    case 2:
        type = AvatarSetting;
        // An avatar counts as present if it was fetched or has an id other than 0; without either,
        // the request carries no values.
        if (copy.isAvatarFetched || copy.avatar.avatarId != 0)
            values.Set("avatar", copy.avatar.encodeWithCoder());
        else
            withValues = false;
        break;
    case 3: {
        // Each part of the name is checked on its own, first for length and then for characters. A
        // failure returns before anything is sent, so the editor stays open with the text in it.
        if (settingsCharacters(copy.firstName) > kMaxNameLength || settingsCharacters(copy.lastName) > kMaxNameLength) {
            showSaveError("KOTAN_ERROR_REAL_NAME_TOO_LONG");
            return;
        }
        const KOTAN_Utilities& utilities = *KOTAN_Utilities::sharedInstance();
        if (!utilities.isValidRealnameCharacters(copy.firstName) || !utilities.isValidRealnameCharacters(copy.lastName)) {
            showSaveError("KOTAN_ERROR_REAL_NAME_INVALID_CHARACTERS");
            return;
        }
        // An empty part is left out of the request instead of being sent as empty text.
        if (!copy.firstName.empty())
            values.SetText("firstnameType", copy.firstName);
        if (!copy.lastName.empty())
            values.SetText("lastnameType", copy.lastName);
        PRINT_LOG("Last Name: '" + copy.lastName + "'");
        type = RealNameSetting;
        break;
    }
    case 4:
        if (copy.gender != 0 && copy.gender != 1)
            return;
        type = GenderSetting;
        values.SetText("gender", std::to_string(copy.gender));
        break;
    case 5:
        type = MobileSetting;
        values.SetText("mobile", copy.mobileNumber);
        break;
    case 6:
        // Without a typed password there is no request and no popup, and the row simply stays
        // open.
        if (copy.getPassword().empty())
            return;
        type = PasswordSetting;
        values.SetText("password", copy.getPassword());
        break;
    case 7:
        // The login is checked first, so a user who is logged out is told about that and not about
        // the setting's value.
        if (!KOTAN_DataManager::getSharedInstance()->isFBLoggedIn()) {
            showSaveError("KOTAN_ERROR_LOG_INTO_FACEBOOK_STR");
            return;
        }
        if (copy.getFacebookDiscoverable() == 0) {
            showSaveError("KOTAN_PROFILE_ERROR_FACEBOOK_ALREADY_TIED_STR");
            return;
        }
        type = FacebookSetting;
        values.SetText("fbDiscoverable", std::to_string(copy.getFacebookDiscoverable()));
        break;
    case 8:
        type = PostingSetting;
        values.SetText("scoresPosting", settingsFlag(copy.getScoresNewsEnabled()));
        values.SetText("achievementsPosting", settingsFlag(copy.getAchievementsNewsEnabled()));
        values.SetText("gamesPlayedPosting", settingsFlag(copy.getGamesPlayedNewsEnabled()));
        break;
    default:
        withValues = false;
        break;
    }
    // Drops the observer of an earlier save, so that one answer is not handled twice.
    removeDataManagerObservers();
    // Registered before the request goes out, so that an answer posted during the call itself is
    // not missed.
    m_SaveObserver = qf::NotificationCenter::defaultCenter().addObserver(
        kSettingsSaveRetrieved, [this](const qf::Notification& notification) { handleSaveProfileRetrieved(notification); });
    sendProfileSettings(type, withValues ? values : Value());
    // The typed password is wanted only for its request: the working copy
    // outlives it and becomes the shown profile once the answer comes.
    if (type == PasswordSetting)
        copy.setPassword(std::string());
    KOTAN_PopupMessageManager::getSharedInstance()->showPopupLoadingMessage(
        KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_SAVING_STR"), this);
}

void KOTAN_ProfileSettingsViewController::handleSaveProfileRetrieved(const qf::Notification& notification)
{
    // The pointer form of any_cast gives null instead of throwing when userInfo holds another
    // type. Each lookup below passes that null on, so an unexpected notification ends up as no
    // error message.
    const Value* info = std::any_cast<Value>(&notification.userInfo);
    const Value* answer = info ? info->Find(kSettingsSaveAnswerKey) : nullptr;
    const Value* first = answer ? answer->At(0) : nullptr;
    // Read now, because the edited row is forgotten further down and the meaning of the answer
    // depends on it.
    const int row = mCurrentEditingRow ? mCurrentEditingRow->row : -1;
    const char* message = nullptr;
    if (first) {
        // A result counts as an error only together with its row: -20020 for Facebook, the text
        // "passwordFailure" for the password, -20086 for the real name. The type is tested before
        // the value is read.
        if (row == 7 && first->IsNumber() && first->AsNumber() == -20020)
            message = "KOTAN_ERROR_FACEBOOK_ACCOUNT_ALREADY_MAPPED_STR";
        else if (row == 6 && first->IsText() && first->AsText() == "passwordFailure")
            message = "KOTAN_ERROR_PASSWORD_INVALID_STR";
        else if (row == 3 && first->IsNumber() && first->AsNumber() == -20086)
            message = "KOTAN_ERROR_REAL_NAME_TOO_LONG";
    }
    KOTAN_PopupMessageManager& popups = *KOTAN_PopupMessageManager::getSharedInstance();
    if (message)
        popups.showPopupErrorMessage(KOTAN_TextOf("KOTAN_ERROR_ERROR_TITLE_STR"), KOTAN_TextOf(message), nullptr,
                                     KOTAN_TextOf("KOTAN_LOGIN_OK_STR"), std::nullopt,
                                     KOTAN_PopupMessageManager::kScreenPriority);
    mMyProfile = KOTAN_MyProfile::initFromOtherProfile(m_TempModificationProfile);
    // Takes down the loading message that saveCell put up; error popups have a closing call of
    // their own.
    popups.closePopupMessage();
    // The keyboard is closed while the editor can still be reached, since the reload below clears
    // the weak pointer once no row is being edited.
    if (const auto editor = mCurrentEditingCell.lock(); editor && mMainTableView)
        editor->hideKeyboard(mMainTableView.get());
    mCurrentEditingRow.reset();
    reloadData();
    // This method runs inside the observer's callback, so the observer is removed only when
    // nothing else is left to do.
    removeDataManagerObservers();
}

// --- text input ------------------------------------------------------------------------------

bool KOTAN_ProfileSettingsViewController::shouldChangeCharacters(int currentLength, int rangeLength,
                                                                 const std::string& replacement) const
{
    // The limits are 16 for a password, 21 for a mobile number and 150 otherwise. With 15
    // characters in a password field, replacing 2 by 3 gives 16 and is accepted, while replacing 2
    // by 4 gives 17 and is refused. A lone line break passes whatever the length.
    const int limit = mCurrentTextFieldType == PasswordField ? 16 : mCurrentTextFieldType == MobileField ? 21 : 150;
    return currentLength - rangeLength + settingsCharacters(replacement) <= limit || replacement == "\n";
}

void KOTAN_ProfileSettingsViewController::textFieldDidChange(qf::ui::TextField& field)
{
    // The field has already changed when this runs, so a change that breaks the limit is not
    // prevented but undone by putting the earlier text back.
    const std::string now = KOTAN_Utf8(field.text());
    const auto known = m_AcceptedTexts.find(&field);
    if (known == m_AcceptedTexts.end()) {
        // Nothing seen of this field yet: what it held before is not known,
        // so only the limit itself can be kept.
        if (shouldChangeCharacters(0, 0, now)) {
            m_AcceptedTexts[&field] = now;
        } else {
            // These limits repeat those in shouldChangeCharacters and must be changed together
            // with them.
            const int limit = mCurrentTextFieldType == PasswordField ? 16 : mCurrentTextFieldType == MobileField ? 21 : 150;
            const std::string kept = settingsFirstCharacters(now, limit);
            field.setText(KOTAN_ShownText(kept));
            m_AcceptedTexts[&field] = kept;
        }
        return;
    }
    const std::string& before = known->second;
    // The change as one replacement: what differs between the common start
    // and the common end.
    size_t prefix = 0;
    // Compares bytes, so it may stop in the middle of a character; the next loop corrects that.
    while (prefix < before.size() && prefix < now.size() && before[prefix] == now[prefix])
        ++prefix;
    // Steps back to the first byte of a character. If é (C3 A9) becomes è (C3 A8), the common
    // start is one byte and before[1] is a continuation byte, so the start moves to 0 and é counts
    // as replaced whole. At the end of the text the index reads the terminating zero, which stops
    // the loop.
    while (prefix > 0 && (static_cast<unsigned char>(before[prefix]) & 0xC0) == 0x80)
        --prefix;
    size_t suffix = 0;
    // The common end may not reach into the common start. For "aa" turned into "aaa" the start
    // already covers 2 bytes, so the end is 0 and the replacement is a single "a".
    while (suffix < before.size() - prefix && suffix < now.size() - prefix &&
           before[before.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    // Shortens the common end until it begins with a whole character. é (C3 A9) and ũ (C5 A9)
    // share their last byte, which alone is no character, so the end goes from 1 back to 0.
    while (suffix > 0 && suffix < before.size() &&
           (static_cast<unsigned char>(before[before.size() - suffix]) & 0xC0) == 0x80)
        --suffix;
    const std::string replaced = before.substr(prefix, before.size() - prefix - suffix);
    const std::string replacement = now.substr(prefix, now.size() - prefix - suffix);
    // Only an accepted text becomes the new reference. One more character in a full password field
    // gives 16 - 0 + 1 = 17, so the field gets the earlier 16 characters back.
    if (shouldChangeCharacters(settingsCharacters(before), settingsCharacters(replaced), replacement))
        known->second = now;
    else
        field.setText(KOTAN_ShownText(before));
}

void KOTAN_ProfileSettingsViewController::textFieldDidBeginEditing(qf::ui::TextField& field)
{
    // The number is edited in its trimmed form; textFieldDidEndEditing formats it again where it
    // can.
    if (mCurrentTextFieldType == MobileField)
        field.setText(KOTAN_ShownText(KOTAN_Utilities::sharedInstance()->trimPhoneNumber(KOTAN_Utf8(field.text()))));
    // Recorded after the trimming, so the first keystroke is compared with what the field really
    // holds.
    m_AcceptedTexts[&field] = KOTAN_Utf8(field.text());
    float scroll = 0.0f;
    const int mode = uiMode();
    KOTAN_UniversalUtilities& device = *KOTAN_UniversalUtilities::sharedInstance();
    const int orientation = device.getOrientation();
    qf::ui::View* holder = field.superview();
    qf::ui::Rect r;
    // Works out the frame of the field's surrounding view in window coordinates. Only the origin
    // is converted; the size is taken as it is.
    if (holder) {
        r = holder->frame();
        if (qf::ui::View* outer = holder->superview())
            r.origin = outer->convertPointToView(r.origin, nullptr);
    }
    auto windowY = [](const qf::ui::View* view) { return view ? view->convertPointToView({0, 0}, nullptr).y : 0.0f; };
    auto windowX = [](const qf::ui::View* view) { return view ? view->convertPointToView({0, 0}, nullptr).x : 0.0f; };
    if (mode == 2) {
        // In orientations 3 and 4 the position is measured along the window's x axis, from
        // opposite sides of 352. An x of 200 in orientation 3 scrolls by 152; in orientation 4 a
        // view from 300 to 400 scrolls by 48.
        if (orientation == 3 && r.origin.x < 352.0f)
            scroll = 352.0f - r.origin.x;
        else if (orientation == 4 && r.origin.x + r.size.width > 352.0f)
            scroll = r.origin.x + r.size.width - 352.0f;
    } else if (mode == 1 || (mode == 3 && device.isLandscape())) {
        // The same idea with a line at 165: an x of 100 in orientation 3 scrolls by 65.
        if (orientation == 3 && r.origin.x < 165.0f)
            scroll = 165.0f - r.origin.x;
        else if (orientation == 4)
            scroll = std::max(0.0f, windowX(&field) - windowX(mContentView.get()) - 15.0f);
    } else if (mode == 0 || (mode == 3 && device.isPortrait())) {
        // Scrolls by the distance from the top of the content view to the field's surrounding
        // view, but by no more than 165.
        scroll = std::min(165.0f, windowY(holder) - windowY(mContentView.get()));
    }
    // Only the first field of an edit moves the table. Going on from the password to its
    // confirmation must not overwrite the remembered offset with the scrolled one, or hideKeyboard
    // could not return to the start.
    if (!mJumpToContentOffset && mMainTableView) {
        mContentOffset = mMainTableView->contentOffset();
        mMainTableView->setContentOffset(qf::ui::Point{mContentOffset.x, mContentOffset.y + scroll}, true);
        mJumpToContentOffset = true;
    }
    if (mMainTableView)
        mMainTableView->setScrollEnabled(false);
}

std::string KOTAN_ProfileSettingsViewController::finishedPhoneText(const std::string& text)
{
    const KOTAN_Utilities& utilities = *KOTAN_Utilities::sharedInstance();
    // Formatting is tried only for numbers the utility recognizes as US or Canadian. Other
    // numbers, and those it fails to format, come back trimmed.
    if (utilities.isPhoneNumberNumericOnlyUSandCanada(text))
        if (std::optional<std::string> formatted = utilities.formatPhoneNumber(text))
            return *formatted;
    return utilities.trimPhoneNumber(text);
}

void KOTAN_ProfileSettingsViewController::textFieldDidEndEditing(qf::ui::TextField& field)
{
    if (mCurrentTextFieldType == MobileField) {
        field.setText(KOTAN_ShownText(finishedPhoneText(KOTAN_Utf8(field.text()))));
        // The formatted text becomes the reference, so the next change is not measured against the
        // unformatted one.
        m_AcceptedTexts[&field] = KOTAN_Utf8(field.text());
    } else if (mCurrentTextFieldType == PasswordField) {
        // Both password fields report here, and the marks belong to the editor, so without one
        // there is nothing to update.
        auto* editor = dynamic_cast<KOTAN_ProfileSettingsEditingPasswordCell*>(getMCurrentEditingCell());
        if (!editor)
            return;
        // The field is recognized by its address; one that is not the password field is taken for
        // the confirmation.
        if (&field == editor->getMPasswordTxtFieldView().get())
            editor->setPasswordEdited();
        else
            editor->setConfirmEdited();
        // Each field is checked only after it has been left once, so the confirmation gets no mark
        // early. Once both have been edited, leaving either checks both, because a new password
        // can break an earlier match.
        if (editor->hasPasswordBeenEdited())
            editor->checkPasswordValidity();
        if (editor->hasConfirmBeenEdited())
            editor->checkConfirmValidity();
    }
}

void KOTAN_ProfileSettingsViewController::hideKeyboard()
{
    if (!mMainTableView)
        return;
    mMainTableView->setScrollEnabled(true);
    if (mJumpToContentOffset) {
        // Mode 2 goes back to the top whatever offset was remembered, as its screen is sized to
        // hold the rows.
        if (uiMode() == 2)
            mContentOffset = qf::ui::Point{0, 0};
        mMainTableView->setContentOffset(mContentOffset, true);
    }
    mJumpToContentOffset = false;
}

// --- the user's actions ---------------------------------------------------------------------------

void KOTAN_ProfileSettingsViewController::backTouchDown() { redrawBackButton(true); }
void KOTAN_ProfileSettingsViewController::backTouchUp() { redrawBackButton(false); }

void KOTAN_ProfileSettingsViewController::backBtnPressed()
{
    // The first press with an open editor only closes that editor; leaving the screen takes
    // another.
    if (mCurrentEditingRow)
        closeEditedRow();
    else if (mRootControllerDelegate)
        mRootControllerDelegate->goBackToPreviousScreen();
    redrawBackButton(false);
}

void KOTAN_ProfileSettingsViewController::resultsLoadingCancelled()
{
    // Stops listening before the requests are cancelled, so a notification posted by the
    // cancelling is not taken for an answer to the save.
    removeDataManagerObservers();
    // This reaches further than the save: it cancels every pending request of the shared data
    // manager.
    KOTAN_DataManager::getSharedInstance()->cancelAllPendingNetworkRequests();
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupMessage();
}

bool KOTAN_ProfileSettingsViewController::errorPopupClickedButtonAtIndex(int)
{
    // The index is ignored, because the popups shown with this screen as their delegate have just
    // the one button.
    KOTAN_PopupMessageManager::getSharedInstance()->closePopupErrorMessage();
    return true;
}

} // namespace zorb
