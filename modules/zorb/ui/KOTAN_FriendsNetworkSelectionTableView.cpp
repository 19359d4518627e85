/*
 * Shows the ways of finding friends as table rows and turns a press in a row into a call on the
 * screen's delegate. A row reports to the selection view in three steps: the interaction begins,
 * the action runs, the interaction ends. The first step removes the no-results row if it is
 * showing, which shifts the rows up by one in the middle of the interaction. mShowNoResults and
 * mNRRowDeleted together tell how a row number maps to a network, so they must change before the
 * table is asked to lay out its rows. Call initialize before rows are built, as it loads the
 * icons.
 */
#include "zorb/ui/KOTAN_FriendsNetworkSelectionTableView.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/TextField.h"

#include <algorithm>
#include <cstdlib>

namespace zorb {

namespace {

// These values index SelectionkNetworks and the name, description and icon arrays, and equal the
// row numbers while the no-results row is showing. Reordering one means reordering the others. The
// delegate's numbers below differ: the address book is 4 here and 0 there.
enum SelectionNetwork : int { kSelectionNoResults = 0, kSelectionPlatformSearch = 1, kSelectionFacebook = 2, kSelectionWebMail = 3, kSelectionAddressBook = 4, kSelectionInvite = 5 };
// The Friends screen's numbers of the networks the rows start.
enum SelectionSearchNetwork : int { kSelectionSearchAddressBook = 0, kSelectionSearchFacebook = 2, kSelectionSearchWebMail = 3, kSelectionSearchInvite = 5 };

struct SelectionNetworkEntry {
    // Key of the text, looked up again whenever the texts are rebuilt; null gives an empty name.
    const char* name;
    // Null for the search and invitation rows, whose description label is hidden.
    const char* description;
    // Image name, loaded once in initialize and not again when the view reappears.
    const char* icon;
};

// Row entries by network; the no-results row uses none of its entry.
constexpr SelectionNetworkEntry SelectionkNetworks[KOTAN_FriendsNetworkSelectionTableView::kNetworkCount] = {
    {nullptr, nullptr, "alert.png"},
    {"KOTAN_FRIENDS_ADD_FRIENDS_VELORA_STR", nullptr, "logo_back_to_game_btn.png"},
    {"KOTAN_FRIENDS_CONNECT_FB_STR", "KOTAN_FRIENDS_ADD_FRIENDS_FACEBOOK_STR", "btn_facebook.png"},
    {"KOTAN_FRIENDS_CONNECT_GOOGLE_STR", "KOTAN_FRIENDS_ADD_FRIENDS_GMAIL_STR", "btn_gmail.png"},
    {"KOTAN_FRIENDS_CONTACTS_STR", "KOTAN_FRIENDS_ADD_FRIENDS_CONTACTS_STR", "btn_contacts.png"},
    {"KOTAN_FRIENDS_CHOOSE_SMS_EMAIL_STR", nullptr, "btn_sms.png"},
};

// The null test keeps entries without a key away from the text lookup.
std::string SelectionTextOrEmpty(const char* name) { return name ? KOTAN_TextOf(name) : std::string(); }

// Tests for ASCII white space alone, whatever the locale. The bytes of a multi-byte UTF-8
// character are all 0x80 or above, so trimming can't cut one in half.
bool SelectionIsTrimmed(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Moves two ends inward until each meets a character to keep. A text of white space alone brings
// begin up to end and gives an empty string, and the begin < end tests keep both loops inside the
// text.
std::string SelectionTrimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && SelectionIsTrimmed(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && SelectionIsTrimmed(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// Counts UTF-8 code points by skipping continuation bytes, which have the bit pattern 10xxxxxx.
// "Zoé" is 4 bytes, but its last byte 0xA9 is a continuation, so the count is 3.
size_t SelectionCharacterCount(const std::string& text)
{
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Turns channels of 0 to 1 into bytes. Values outside the range are clamped before the cast, and
// adding 0.5 rounds to the nearest: 0.5 gives 127.5 + 0.5 = 128.
qf::Color SelectionShownColor(const OverlayColor& color)
{
    auto channel = [](float value) {
        return static_cast<uint8_t>(value <= 0.0f ? 0 : value >= 1.0f ? 255 : value * 255.0f + 0.5f);
    };
    return qf::Color(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

std::shared_ptr<qf::ui::Label> SelectionMakeLabel(const qf::ui::Rect& frame, float size)
{
    auto label = std::make_shared<qf::ui::Label>(frame);
    label->setFont(KOTAN_ArialFont(size));
    return label;
}

std::shared_ptr<qf::ui::Button> SelectionMakeButton(const qf::ui::Rect& frame)
{
    auto button = std::make_shared<qf::ui::Button>(frame);
    button->titleLabel()->setFont(KOTAN_ArialFont(13.0f));
    button->titleLabel()->setTextAlignment(qf::ui::TextAlignment::Center);
    return button;
}

// Looks the text up on each call, so calling it again brings the title into the current language.
void SelectionSetTitle(qf::ui::Button& button, const char* key)
{
    button.setTitle(KOTAN_ShownText(KOTAN_TextOf(key)), qf::ui::ControlState::Normal);
}

} // namespace

// --- the network row ---------------------------------------------------------------------------

KOTAN_FriendsNetworkCell::KOTAN_FriendsNetworkCell() : KOTAN_FriendsNetworkCell(getNibName(), kDefaultHeight) {}

// A derived row passes its own nib name, the identifier the selection view later uses to dequeue
// that class. Sharing one name would mix different classes under one identifier.
KOTAN_FriendsNetworkCell::KOTAN_FriendsNetworkCell(const char* reuseIdentifier, float height)
    : KOTAN_TableViewCell(reuseIdentifier, qf::ui::MakeRect(0, 0, kDefaultWidth, height))
{
    m_IconImgView = std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(8, 13, 40, 40));
    m_NetworkNameLblView = SelectionMakeLabel(qf::ui::MakeRect(56, 8, 190, 20), 14.0f);
    m_NetworkDescriptionLblView = SelectionMakeLabel(qf::ui::MakeRect(56, 28, 190, 32), 11.0f);
    m_NetworkDescriptionLblView->setNumberOfLines(0);
    m_NetworkBtnView = SelectionMakeButton(qf::ui::MakeRect(254, 18, 58, 30));
    m_MoreIconImgView = std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(296, 26, 14, 14));
    addSubview(m_IconImgView);
    addSubview(m_NetworkNameLblView);
    addSubview(m_NetworkDescriptionLblView);
    addSubview(m_NetworkBtnView);
    addSubview(m_MoreIconImgView);
    m_NetworkBtnView->addAction([this](qf::ui::Button&) { networkBtnPressed(); });
}

void KOTAN_FriendsNetworkCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_TableViewCell::takeLayout(source);
    placeOutlet(source, "mIconImgView", *m_IconImgView);
    placeOutlet(source, "mNetworkNameLblView", *m_NetworkNameLblView);
    placeOutlet(source, "mNetworkDescriptionLblView", *m_NetworkDescriptionLblView);
    placeOutlet(source, "mNetworkBtnView", *m_NetworkBtnView);
    placeOutlet(source, "mMoreIconImgView", *m_MoreIconImgView);
}

// Runs each time the row is handed to the table, reused rows included. The layout has to be in
// place before the first call, because that call records the description's frame.
void KOTAN_FriendsNetworkCell::initialize()
{
    KOTAN_TableViewCell::initialize();
    SelectionSetTitle(*m_NetworkBtnView, "KOTAN_FRIENDS_GO_STR");
    // Recorded once, since setDesc shrinks the label. A reused row that recorded again would take
    // the shrunken height as its limit, and a longer text would then be cut to the height of the
    // one before.
    if (!once) {
        mOriginalDescLabelRect = m_NetworkDescriptionLblView->frame();
        once = true;
    }
}

// With a recorded frame of 190 by 32, a text needing 14 points gets a height of 14, and one
// needing 45 gets 32. Before initialize has run the limit is 0 by 0 and the label would collapse,
// so initialize comes first.
void KOTAN_FriendsNetworkCell::setDesc(const std::string& text)
{
    qf::ui::Label& label = *m_NetworkDescriptionLblView;
    label.setText(KOTAN_ShownText(text));
    const qf::ui::Size limit = mOriginalDescLabelRect.size;
    const float height = std::min(label.sizeThatFits(limit).height, limit.height);
    const qf::ui::Rect frame = label.frame();
    label.setFrame(qf::ui::MakeRect(frame.origin.x, frame.origin.y, limit.width, height));
}

void KOTAN_FriendsNetworkCell::interactionBegins()
{
    if (auto* listener = listenerAs<KOTAN_FriendsNetworkCellDelegate>())
        listener->controlHasBeenInteractedWithBegin(indexPathOrFirst());
}

void KOTAN_FriendsNetworkCell::interactionEnds()
{
    if (auto* listener = listenerAs<KOTAN_FriendsNetworkCellDelegate>())
        listener->controlHasBeenInteractedWithEnd(indexPathOrFirst());
}

// The listener gets the same path in all three calls, although the first may already have moved
// the row. Without a listener nothing happens.
void KOTAN_FriendsNetworkCell::networkBtnPressed()
{
    // The row may be reloaded by its own action: its path is taken first.
    const qf::ui::IndexPath path = indexPathOrFirst();
    // Fetched once, so that the begin and end calls go to the same object.
    auto* listener = listenerAs<KOTAN_FriendsNetworkCellDelegate>();
    if (!listener)
        return;
    listener->controlHasBeenInteractedWithBegin(path);
    listener->networkSelectionPressed(path, std::nullopt);
    listener->controlHasBeenInteractedWithEnd(path);
}

// --- the platform search row ---------------------------------------------------------------------

KOTAN_FriendsNetworkVeloraCell::KOTAN_FriendsNetworkVeloraCell() : KOTAN_FriendsNetworkCell(getNibName(), kDefaultHeight)
{
    m_VeloraSearchLblView = SelectionMakeLabel(qf::ui::MakeRect(56, 6, 190, 18), 13.0f);
    m_SearchTextView = std::make_shared<qf::ui::TextField>(qf::ui::MakeRect(56, 28, 190, 28));
    m_SearchBtnView = SelectionMakeButton(qf::ui::MakeRect(254, 26, 58, 30));
    addSubview(m_VeloraSearchLblView);
    addSubview(m_SearchTextView);
    addSubview(m_SearchBtnView);
    m_SearchBtnView->addAction([this](qf::ui::Button&) { searchBtnPressed(); });
    // The host's field tells of its editing through the keyboard, which
    // shows when the field starts editing.
    m_KeyboardToken = qf::ui::Keyboard::addObserver([this](qf::ui::KeyboardNotification notification, const qf::ui::Rect&) {
        // The keyboard can show for other fields too; the first-responder test limits this to the
        // row's own field. Starting to type thereby counts as the beginning of an interaction and
        // removes a no-results row.
        if (notification == qf::ui::KeyboardNotification::WillShow && m_SearchTextView->isFirstResponder())
            searchEditingStarted();
    });
}

// The observer captures this, so it must be removed before the cell goes, or a later keyboard
// notification would call into a destroyed object.
KOTAN_FriendsNetworkVeloraCell::~KOTAN_FriendsNetworkVeloraCell() { qf::ui::Keyboard::removeObserver(m_KeyboardToken); }

void KOTAN_FriendsNetworkVeloraCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_FriendsNetworkCell::takeLayout(source);
    placeOutlet(source, "mVeloraSearchLblView", *m_VeloraSearchLblView);
    placeOutlet(source, "mSearchTextView", *m_SearchTextView);
    placeOutlet(source, "mSearchBtnView", *m_SearchBtnView);
}

// Skips the base row's version, so mOriginalDescLabelRect stays empty and setDesc must not be
// called on this row. The selection view keeps to that by leaving the description out for the
// search network.
void KOTAN_FriendsNetworkVeloraCell::initialize()
{
    // Its description is hidden: no frame of it to record.
    KOTAN_TableViewCell::initialize();
    SelectionSetTitle(*m_SearchBtnView, "KOTAN_FRIENDS_GO_STR");
}

// Called for visible rows when the selection view reappears, to renew a title whose language may
// have changed.
void KOTAN_FriendsNetworkVeloraCell::viewWillAppear(bool) { SelectionSetTitle(*m_SearchBtnView, "KOTAN_FRIENDS_GO_STR"); }

// The text and the path are read before the interaction begins, because its first step can lay the
// rows out again.
void KOTAN_FriendsNetworkVeloraCell::searchBtnPressed()
{
    const std::string text = SelectionTrimmed(KOTAN_Utf8(m_SearchTextView->text()));
    const qf::ui::IndexPath path = indexPathOrFirst();
    if (auto* listener = listenerAs<KOTAN_FriendsNetworkCellDelegate>()) {
        listener->controlHasBeenInteractedWithBegin(path);
        // The count is of characters, not bytes, after trimming: " Ann " has 3 and is searched,
        // while "Al" has 2 and goes to the error call.
        if (SelectionCharacterCount(text) > 2) {
            Value parameters = Value::MakeDictionary();
            parameters.SetText("searchStr", text);
            listener->networkSelectionPressed(path, parameters);
        } else {
            listener->networkSearchVeloraError();
        }
        listener->controlHasBeenInteractedWithEnd(path);
    }
    // Runs without a listener too, so the keyboard closes either way. It also reports the end of
    // the interaction a second time, which the selection view ignores unless the no-results row is
    // showing.
    hideKeyboard();
}

void KOTAN_FriendsNetworkVeloraCell::searchEditingStarted() { interactionBegins(); }

// Ends the interaction that searchEditingStarted began.
void KOTAN_FriendsNetworkVeloraCell::hideKeyboard()
{
    m_SearchTextView->resignFirstResponder();
    interactionEnds();
}

// --- the invitation row --------------------------------------------------------------------------

KOTAN_FriendsNetworkVeloraInviteCell::KOTAN_FriendsNetworkVeloraInviteCell()
    : KOTAN_FriendsNetworkCell(getNibName(), kDefaultHeight)
{
    // The row's name is its title on the top line; this label tells what
    // the invitation does on a smaller line between it and the choices.
    m_NetworkNameLblView->setFrame(qf::ui::MakeRect(56, 2, 190, 17));
    // The frames are starting positions: the choices sit side by side, each button 22 wide with
    // its label 4 points to its right (56 + 22 + 4 = 82).
    m_VeloraInviteLblView = SelectionMakeLabel(qf::ui::MakeRect(56, 19, 190, 14), 11.0f);
    m_SMSBtnView = SelectionMakeButton(qf::ui::MakeRect(56, 32, 22, 22));
    m_SMSLabelView = SelectionMakeLabel(qf::ui::MakeRect(82, 34, 60, 18), 12.0f);
    m_EmailBtnView = SelectionMakeButton(qf::ui::MakeRect(146, 32, 22, 22));
    m_EmailLabelView = SelectionMakeLabel(qf::ui::MakeRect(172, 34, 70, 18), 12.0f);
    m_InviteBtnView = SelectionMakeButton(qf::ui::MakeRect(254, 26, 58, 30));
    for (const auto& view : std::initializer_list<std::shared_ptr<qf::ui::View>>{
             m_VeloraInviteLblView, m_SMSBtnView, m_SMSLabelView, m_EmailBtnView, m_EmailLabelView, m_InviteBtnView})
        addSubview(view);
    m_SMSBtnView->addAction([this](qf::ui::Button&) { smsBtnPressed(); });
    m_EmailBtnView->addAction([this](qf::ui::Button&) { emailBtnPressed(); });
    m_InviteBtnView->addAction([this](qf::ui::Button&) { inviteBtnPressed(); });
}

void KOTAN_FriendsNetworkVeloraInviteCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_FriendsNetworkCell::takeLayout(source);
    placeOutlet(source, "mVeloraInviteLblView", *m_VeloraInviteLblView);
    placeOutlet(source, "mInviteBtnView", *m_InviteBtnView);
    placeOutlet(source, "mSMSBtnView", *m_SMSBtnView);
    placeOutlet(source, "mEmailBtnView", *m_EmailBtnView);
    placeOutlet(source, "mSMSLabelView", *m_SMSLabelView);
    placeOutlet(source, "mEmailLabelView", *m_EmailLabelView);
}

// Leaves the two choice buttons alone, so a reused row keeps the choice made in it.
void KOTAN_FriendsNetworkVeloraInviteCell::initialize()
{
    KOTAN_FriendsNetworkCell::initialize();
    m_VeloraInviteLblView->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_FRIENDS_INVITE_FRIENDS_VELORA_STR")));
    SelectionSetTitle(*m_InviteBtnView, "KOTAN_FRIENDS_GO_STR");
    m_SMSLabelView->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_FRIENDS_SMS_STR")));
    m_EmailLabelView->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_INVITE_EMAIL_STR")));
}

// The two choice buttons act as a radio pair: each handler selects its own and clears the other.
// Begin and end surround the change so that touching a choice also removes a no-results row,
// though nothing is sent yet.
void KOTAN_FriendsNetworkVeloraInviteCell::smsBtnPressed()
{
    interactionBegins();
    m_SMSBtnView->setSelected(true);
    m_EmailBtnView->setSelected(false);
    interactionEnds();
}

void KOTAN_FriendsNetworkVeloraInviteCell::emailBtnPressed()
{
    interactionBegins();
    m_EmailBtnView->setSelected(true);
    m_SMSBtnView->setSelected(false);
    interactionEnds();
}

void KOTAN_FriendsNetworkVeloraInviteCell::inviteBtnPressed()
{
    // Neither radio button chosen: the invitation goes by e-mail.
    Value parameters = Value::MakeDictionary();
    // The selection view reads this text back as a number, 0 for e-mail and anything else for a
    // text message, so both sides must change together. It is read before the interaction begins,
    // as that can lay the row out again.
    parameters.SetText("selection", m_SMSBtnView->isSelected() ? "1" : "0");
    const qf::ui::IndexPath path = indexPathOrFirst();
    auto* listener = listenerAs<KOTAN_FriendsNetworkCellDelegate>();
    if (!listener)
        return;
    listener->controlHasBeenInteractedWithBegin(path);
    listener->networkSelectionPressed(path, parameters);
    listener->controlHasBeenInteractedWithEnd(path);
}

// --- the no-results row --------------------------------------------------------------------------

KOTAN_FriendsNetworkNoResultsCell::KOTAN_FriendsNetworkNoResultsCell()
    : KOTAN_TableViewCell(getNibName(), qf::ui::MakeRect(0, 0, kDefaultWidth, kDefaultHeight))
{
    m_AlertImageView = std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(8, 17, 32, 32));
    m_NoResultsTextLabelView = SelectionMakeLabel(qf::ui::MakeRect(48, 8, 264, 50), 14.0f);
    m_NoResultsTextLabelView->setNumberOfLines(0);
    // The row sets its own picture; the icon held for network 0 is not used for it.
    m_AlertImageView->setImage(qf::ui::Image::imageNamed("alert.png"));
    addSubview(m_AlertImageView);
    addSubview(m_NoResultsTextLabelView);
}

void KOTAN_FriendsNetworkNoResultsCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_TableViewCell::takeLayout(source);
    placeOutlet(source, "mNoResultsTextLabelView", *m_NoResultsTextLabelView);
    placeOutlet(source, "mAlertImageView", *m_AlertImageView);
}

// The text is looked up here rather than in the constructor, so a reused row follows a change of
// language.
void KOTAN_FriendsNetworkNoResultsCell::initialize()
{
    KOTAN_TableViewCell::initialize();
    m_NoResultsTextLabelView->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_ERROR_NO_RESULTS_FOUND_STR")));
}

// --- the selection view ----------------------------------------------------------------------------

KOTAN_FriendsNetworkSelectionTableView::KOTAN_FriendsNetworkSelectionTableView() = default;

// The table holds plain pointers to this object and is itself shared with the view tree and with
// callers of mTableView, so it may live longer. Clearing both pointers stops it from calling back
// into a destroyed object. The table is null if the view never loaded.
KOTAN_FriendsNetworkSelectionTableView::~KOTAN_FriendsNetworkSelectionTableView()
{
    if (m_TableView) {
        m_TableView->setDataSource(nullptr);
        m_TableView->setTableDelegate(nullptr);
    }
}

void KOTAN_FriendsNetworkSelectionTableView::loadView()
{
    const KOTAN_LayoutSource source(getNibName(), qf::ui::Size{320, 339});
    const qf::ui::Size size = source.view()->frame().size;
    auto root = std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, size.width, size.height));
    source.view()->setFrame(qf::ui::MakeRect(0, 0, size.width, size.height));
    root->addSubview(source.view());
    m_TableView = std::make_shared<qf::ui::TableView>(source.frame("mTableView", qf::ui::MakeRect(0, 0, size.width, size.height)));
    m_TableView->setRowHeight(kRowHeight);
    // Both pointers must be set before the reload below, which asks this object for its rows.
    m_TableView->setDataSource(this);
    m_TableView->setTableDelegate(this);
    // The view loads when the tab first shows it, after the rows were last
    // asked to reload: the table takes them now.
    m_TableView->reloadData();
    root->addSubview(m_TableView);
    setView(root);
}

// Fills both arrays by network, with empty strings where an entry has no key. Rows copy from these
// arrays, so a rebuild shows once the table reloads.
void KOTAN_FriendsNetworkSelectionTableView::buildTexts()
{
    for (int network = 0; network < kNetworkCount; ++network) {
        mNetworkNames[network] = SelectionTextOrEmpty(SelectionkNetworks[network].name);
        mNetworkDescriptions[network] = SelectionTextOrEmpty(SelectionkNetworks[network].description);
    }
}

// Resets the state without reloading the table; rows already on screen keep their old contents
// until the next reload.
void KOTAN_FriendsNetworkSelectionTableView::initialize()
{
    buildTexts();
    for (int network = 0; network < kNetworkCount; ++network)
        mNetworkIcons[network] = qf::ui::Image::imageNamed(SelectionkNetworks[network].icon);
    mShowNoResults = false;
    mNRRowDeleted = false;
}

// Before the view loads there is no table to reload. The flags and texts are kept, and loadView
// reads them with its own reload.
void KOTAN_FriendsNetworkSelectionTableView::reload()
{
    if (isViewLoaded())
        m_TableView->reloadData();
}

void KOTAN_FriendsNetworkSelectionTableView::viewWillAppear(bool animated)
{
    // The language may have changed since the texts were read.
    buildTexts();
    // Visible rows are told first, then the whole table reloads with the new texts. The no-results
    // row is not a KOTAN_FriendsNetworkCell, so the cast gives null and skips it.
    if (isViewLoaded())
        for (const qf::ui::IndexPath& path : m_TableView->indexPathsForVisibleRows())
            if (auto* cell = dynamic_cast<KOTAN_FriendsNetworkCell*>(m_TableView->cellForRowAtIndexPath(path).get()))
                cell->viewWillAppear(animated);
    reload();
}

// Gives 6 rows with the no-results row and 5 without. The count follows the flag, so the flag must
// change before a row is deleted from the table.
int KOTAN_FriendsNetworkSelectionTableView::numberOfRowsInSection(qf::ui::TableView&, int)
{
    return mShowNoResults ? kNetworkCount : kNetworkCount - 1;
}

std::shared_ptr<qf::ui::TableViewCell> KOTAN_FriendsNetworkSelectionTableView::cellForRowAtIndexPath(
    qf::ui::TableView& table, qf::ui::IndexPath path)
{
    // The pointer argument is always null and carries nothing but the type. A row is dequeued by
    // the class's nib name, and a new one is created if none is waiting or it is of another class.
    auto reuse = [&table]<class Cell>(Cell*) {
        auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(Cell::getNibName()));
        if (!cell)
            cell = KOTAN_TableViewCell::createCell<Cell>();
        return cell;
    };
    const int network = networkOfRow(path.row);
    // Without the no-results row, row 4 is network 5, the last one. Row 5 would give 6, past the
    // end of the arrays, and is turned away here.
    if (network < kSelectionNoResults || network >= kNetworkCount)
        return nullptr;
    if (mShowNoResults && network == kSelectionNoResults) {
        auto cell = reuse(static_cast<KOTAN_FriendsNetworkNoResultsCell*>(nullptr));
        if (!cell)
            return nullptr;
        cell->initialize();
        // The custom colour applies to this row's text alone; while it is unset the label keeps
        // the colour it has.
        if (customTextColor)
            cell->mNoResultsTextLabelView()->setTextColor(SelectionShownColor(*customTextColor));
        cell->setMDelegate(this);
        cell->setMIndexPath(path);
        return cell;
    }
    std::shared_ptr<KOTAN_FriendsNetworkCell> cell;
    if (network == kSelectionPlatformSearch) {
        auto search = reuse(static_cast<KOTAN_FriendsNetworkVeloraCell*>(nullptr));
        if (search)
            search->mSearchTextView()->setPlaceholder(
                KOTAN_ShownText(KOTAN_TextOf("KOTAN_FRIENDS_SEARCH_FORM_FILL_TEXT_STR")));
        // Kept so that the keyboard can be closed and the typed text cleared without searching the
        // table. It stays null until the search row is first asked for, so its users test it.
        mVeloraSearchCell = search;
        cell = search;
    } else if (network == kSelectionInvite) {
        cell = reuse(static_cast<KOTAN_FriendsNetworkVeloraInviteCell*>(nullptr));
    } else {
        cell = reuse(static_cast<KOTAN_FriendsNetworkCell*>(nullptr));
    }
    if (!cell)
        return nullptr;
    // Has to come before setDesc, which needs the description frame recorded here.
    cell->initialize();
    cell->mNetworkNameLblView()->setText(KOTAN_ShownText(mNetworkNames[network]));
    // The search and invitation rows put their own controls where the description would be.
    const bool withoutDescription = network == kSelectionPlatformSearch || network == kSelectionInvite;
    cell->mNetworkDescriptionLblView()->setHidden(withoutDescription);
    // Skipping the call also matters for the search row, which records no description frame to fit
    // the text to.
    if (!withoutDescription)
        cell->setDesc(mNetworkDescriptions[network]);
    cell->mIconImgView()->setImage(mNetworkIcons[network]);
    cell->mMoreIconImgView()->setHidden(true);
    cell->mNetworkBtnView()->setHidden(false);
    cell->setMDelegate(this);
    // The table lays its rows out again as soon as the no-results row is
    // deleted, while that interaction still reads the rows by the numbers
    // they had beside it: until the flag clears, every row carries those.
    cell->setMIndexPath(mNRRowDeleted ? qf::ui::IndexPath{path.section, network} : path);
    return cell;
}

void KOTAN_FriendsNetworkSelectionTableView::didSelectRowAtIndexPath(qf::ui::TableView&, qf::ui::IndexPath)
{
    // The rows act through their buttons; a touch only clears the
    // no-results row.
    if (!mShowNoResults)
        return;
    // A full reload gives each row a fresh path, so the old numbering ends at once and
    // mNRRowDeleted can be false: Facebook goes from row 2 to row 1.
    mShowNoResults = false;
    mNRRowDeleted = false;
    reload();
}

void KOTAN_FriendsNetworkSelectionTableView::networkSelectionPressed(const qf::ui::IndexPath& path,
                                                                     const std::optional<Value>& parameters)
{
    // With the no-results row showing, Facebook is row 2. Its press first deletes that row, so the
    // flags read hidden and deleted, the number stays 2, and 2 is Facebook. When no row was
    // deleted Facebook is row 1, and adding one gives 2. Row 0 is shifted in both hidden cases,
    // because network 0 then has no row.
    int network = path.row;
    // Once the no-results row was deleted by this interaction the rows still
    // carry the numbers they had beside it, which are their networks.
    if (!mShowNoResults && (path.row == 0 || !mNRRowDeleted))
        network = path.row + 1;
    // A press without parameters reads as an empty text.
    auto text = [&parameters](const char* key) { return parameters ? parameters->TextOf(key) : std::string(); };
    if (mDelegate) {
        switch (network) {
        case kSelectionPlatformSearch: mDelegate->searchFriend(text("searchStr")); break;
        case kSelectionFacebook: mDelegate->connectToNetwork(kSelectionSearchFacebook); break;
        case kSelectionWebMail: mDelegate->connectToNetwork(kSelectionSearchWebMail); break;
        case kSelectionAddressBook: mDelegate->connectToNetwork(kSelectionSearchAddressBook); break;
        case kSelectionInvite:
            // The delegate learns the network type before it is asked to invite.
            mDelegate->setSearchNetworkType(kSelectionSearchInvite);
            // atoi gives 0 for "0" and for an empty text, so an invitation without a selection
            // goes by e-mail; "1" goes by text message.
            if (std::atoi(text("selection").c_str()) == 0)
                mDelegate->inviteByEmail(nullptr);
            else
                mDelegate->inviteBySMS(nullptr);
            break;
        default: break;
        }
    }
    // Pressing any network's button closes the search keyboard, not just the search row's own.
    if (mVeloraSearchCell)
        mVeloraSearchCell->mSearchTextView()->resignFirstResponder();
}

// The first begin removes the no-results row; a repeated one, such as typing and then pressing Go,
// finds the flag cleared and returns.
void KOTAN_FriendsNetworkSelectionTableView::controlHasBeenInteractedWithBegin(const qf::ui::IndexPath&)
{
    if (!mShowNoResults)
        return;
    // Both flags change before the deletion, because the table asks for the row count and the rows
    // while it deletes. The count must already be 5, and the rows must already carry their network
    // numbers.
    mShowNoResults = false;
    mNRRowDeleted = true;
    if (isViewLoaded())
        m_TableView->deleteRowsAtIndexPaths({qf::ui::IndexPath{0, 0}}, qf::ui::RowAnimation::Top);
}

void KOTAN_FriendsNetworkSelectionTableView::controlHasBeenInteractedWithEnd(const qf::ui::IndexPath&)
{
    // After a begin that removed the row the flag is already false, so this returns and
    // mNRRowDeleted stays set. The rows then keep their network numbers until showNoResultsFound
    // or initialize clears it. The part below runs if the no-results row is showing when the
    // interaction ends, for instance because it was turned on meanwhile.
    if (!mShowNoResults)
        return;
    mShowNoResults = false;
    mNRRowDeleted = false;
    if (isViewLoaded()) {
        // Moves to the top without animation, ahead of the reload that drops the first row.
        m_TableView->setContentOffset(qf::ui::Point{0, 0}, false);
        m_TableView->reloadData();
    }
}

// Works before the view loads too: the flag is kept, and the table reads it when it is created.
void KOTAN_FriendsNetworkSelectionTableView::showNoResultsFound(bool show)
{
    mShowNoResults = show;
    // The reload that follows hands out fresh paths, so the numbering left by an earlier deletion
    // no longer holds.
    mNRRowDeleted = false;
    reload();
    // The new row is row 0, and six rows take 6 * 66 = 396 points, so a scrolled table could leave
    // it out of sight.
    if (show && isViewLoaded())
        m_TableView->setContentOffset(qf::ui::Point{0, 0}, true);
}

// Reused rows keep what was typed, so the text has to be emptied explicitly. If no search row has
// been built there is nothing to clear.
void KOTAN_FriendsNetworkSelectionTableView::resetInfoForPrivacy()
{
    if (mVeloraSearchCell)
        mVeloraSearchCell->mSearchTextView()->setText(qf::String());
}

void KOTAN_FriendsNetworkSelectionTableView::networkSearchVeloraError()
{
    // mDelegate is a plain pointer that this view does not own. It must stay valid while set, and
    // a null one drops the message.
    if (mDelegate)
        mDelegate->networkSearchVeloraError();
}

} // namespace zorb
