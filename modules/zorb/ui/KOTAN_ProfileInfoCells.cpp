/*
 * Builds the card at the top of a profile: avatar, name and a stack of category and data lines,
 * with a variant that adds logout and edit. Constructors give each part a default frame, which
 * takeLayout may replace before the first line is filled or cleared. A fill starts from
 * clearEntry; each activateEntry then takes the next free line and puts it under the one before.
 * The avatar arrives later through the profile SDK, in a request keyed by the card's address, so a
 * new address or the card's end cancels it. Presses go to the listener, if it has the matching
 * interface.
 */
#include "zorb/ui/KOTAN_ProfileInfoCells.h"

#include "zorb/ui/KOTAN_AutoSizeLabel.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_ProfileSdk.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/overlay/KOTAN_PictureImages.h"
#include "zorb/ui/UnderlinedLabel.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <cctype>

namespace zorb {

namespace {

constexpr const char* kProfileDefaultAvatar = "default_avatar.png";
// As good as unbounded, for a label measuring its one line.
constexpr float kProfileFactUnboundedWidth = 999999.0f;
// One outlet name for each line, in line order. If kMaxEntries grows, names must be added here,
// since the slots left over would be null and takeLayout passes each one on.
const char* const kProfileEntryOutlets[KOTAN_ProfileBaseInfoCell::kMaxEntries] = {
    "mFirstEntry", "mSecondEntry", "mThirdEntry", "mFourthEntry", "mFifthEntry"};

// Empty text counts as blank, since the loop never runs. The bytes are read as unsigned char
// because isspace is undefined for negative values, which UTF-8 bytes above 127 would be where
// char is signed.
bool IsBlankProfileFact(const std::string& text)
{
    for (unsigned char c : text)
        if (!std::isspace(c))
            return false;
    return true;
}

} // namespace

KOTAN_ProfileInfoEntryView::KOTAN_ProfileInfoEntryView(const qf::ui::Rect& frame) : View(frame)
{
    const float width = frame.size.width;
    const float height = frame.size.height;
    m_CategoryLbl = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(0, 0, 70, height));
    m_DataLbl = std::make_shared<KOTAN_AutoSizeLabel>(qf::ui::MakeRect(72, 0, width - 72, height));
    m_CategoryLbl->setFont(KOTAN_ArialFont(12.0f));
    m_DataLbl->setFont(KOTAN_ArialFont(12.0f));
    addSubview(m_CategoryLbl);
    addSubview(m_DataLbl);
}

KOTAN_ProfileInfoEntryView::~KOTAN_ProfileInfoEntryView() = default;

// Records the layout's frames once, at the first setEntry or clearEntry, so the layout must have
// been applied by then. The guard matters because setEntry resizes the labels: recording again
// would take a fitted width for the original one.
void KOTAN_ProfileInfoEntryView::initializeOriginalRects()
{
    if (mRectsInitialized)
        return;
    mRectsInitialized = true;
    mOriginalInfoEntryViewRect = frame();
    mOriginalCategoryRect = m_CategoryLbl->frame();
    mOriginalDataRect = m_DataLbl->frame();
}

// Lays the line out from its original frames, so nothing of the previous fact's size remains. The
// first two arguments are not used. Without a category the label gets width 0 and the data moves
// left to 2 points after its start.
void KOTAN_ProfileInfoEntryView::setEntry(int, int, const std::optional<std::string>& category,
                                          const std::string& data)
{
    initializeOriginalRects();
    m_CategoryLbl->setFrame(mOriginalCategoryRect);
    m_DataLbl->setFrame(mOriginalDataRect);
    setFrame(mOriginalInfoEntryViewRect);

    // The line keeps the y the card gave it; only its size is laid out here.
    m_CategoryLbl->setText(KOTAN_ShownText(category.value_or(std::string())));
    const float categoryWidth =
        category ? m_CategoryLbl->sizeThatFits(qf::ui::Size{kProfileFactUnboundedWidth, mOriginalCategoryRect.size.height}).width
                 : 0.0f;
    m_CategoryLbl->setFrame(qf::ui::MakeRect(mOriginalCategoryRect.origin.x, mOriginalCategoryRect.origin.y,
                                             categoryWidth, mOriginalCategoryRect.size.height));

    const float dataX = mOriginalCategoryRect.origin.x + categoryWidth + 2.0f;
    const qf::ui::Rect dataFrame = qf::ui::MakeRect(dataX, mOriginalDataRect.origin.y,
                                                    mOriginalInfoEntryViewRect.size.width - dataX,
                                                    mOriginalDataRect.size.height);
    m_DataLbl->setInitialFrame(dataFrame);
    m_DataLbl->setFrame(dataFrame);
    m_DataLbl->setMPreserveOriginalWidth(true);
    m_DataLbl->setText(data);

    // Read only after the text is set: the line takes the data label's resulting height, and
    // activateEntry stacks the next line by it.
    const qf::ui::Rect now = frame();
    setFrame(qf::ui::MakeRect(now.origin.x, now.origin.y, now.size.width, m_DataLbl->frame().size.height));
}

void KOTAN_ProfileInfoEntryView::setMaxNumberOfLines(int lines)
{
    m_DataLbl->setMMaxNumLines(lines);
}

// Empties the texts but leaves the frames as the last fact left them; setEntry restores those. The
// original frames are recorded first, as this may be the first call on the line.
void KOTAN_ProfileInfoEntryView::clearEntry()
{
    initializeOriginalRects();
    m_CategoryLbl->setText(qf::String());
    m_DataLbl->setText(std::nullopt);
}

KOTAN_ProfileBaseInfoCell::KOTAN_ProfileBaseInfoCell(std::string reuseIdentifier, float height)
    : KOTAN_TableViewCell(std::move(reuseIdentifier), qf::ui::MakeRect(0, 0, kDefaultWidth, height))
{
    m_AvatarImg = std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(10, 10, 70, 70));
    // A user whose avatar is not known yet never gets an address, so the
    // card starts with the default picture rather than an empty box.
    m_AvatarImg->setImage(qf::ui::Image::imageNamed(kProfileDefaultAvatar));
    m_UserNameLbl = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(90, 10, 180, 20));
    m_SwitchLayoutBtn = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(280, 8, 32, 24));
    m_UserNameLbl->setFont(KOTAN_ArialFont(15.0f));
    addSubview(m_AvatarImg);
    addSubview(m_UserNameLbl);
    addSubview(m_SwitchLayoutBtn);
    m_SwitchLayoutBtn->addAction([this](qf::ui::Button&) { switchLayoutPressed(); });
    // The lines start 18 apart, at y 34, 52, 70 and so on, and stay hidden until activateEntry
    // fills them.
    for (int i = 0; i < kMaxEntries; ++i) {
        auto entry = std::make_shared<KOTAN_ProfileInfoEntryView>(
            qf::ui::MakeRect(90, 34 + 18 * i, KOTAN_ProfileInfoEntryView::kDefaultWidth,
                             KOTAN_ProfileInfoEntryView::kDefaultHeight));
        entry->setHidden(true);
        addSubview(entry);
        m_Entries.push_back(entry);
    }
}

// The pending callback holds a bare pointer to this card, so it must not run after the card is
// gone.
KOTAN_ProfileBaseInfoCell::~KOTAN_ProfileBaseInfoCell()
{
    GetKOTANProfileSdk().CancelGetImageFromCache(this);
}

void KOTAN_ProfileBaseInfoCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_TableViewCell::takeLayout(source);
    placeOutlet(source, "mAvatarImg", *m_AvatarImg);
    placeOutlet(source, "mUserNameLbl", *m_UserNameLbl);
    placeOutlet(source, "mSwitchLayoutBtn", *m_SwitchLayoutBtn);
    for (int i = 0; i < kMaxEntries; ++i)
        placeOutlet(source, kProfileEntryOutlets[i], *m_Entries[i]);
}

// Forgetting the last address makes the next setAvatarImg load even if the address is the same.
// The lines keep their texts and visibility here; clearEntry is what empties and hides them.
void KOTAN_ProfileBaseInfoCell::initialize()
{
    KOTAN_TableViewCell::initialize();
    mIsSelectable = false;
    mPreviousAvatarUrl.clear();
    mNumEntries = 0;
}

void KOTAN_ProfileBaseInfoCell::setUserName(const std::string& name)
{
    m_UserNameLbl->setText(KOTAN_ShownText(name));
}

// No address, or the one already asked for, leaves the picture as it is, so refilling the card
// with the same user neither flickers nor loads again.
void KOTAN_ProfileBaseInfoCell::setAvatarImg(const std::optional<std::string>& url)
{
    if (!url || *url == mPreviousAvatarUrl)
        return;
    mPreviousAvatarUrl = *url;
    // The default replaces the previous picture while the new one loads, and it is set before the
    // request so that it cannot overwrite a picture delivered at once. Cancelling first keeps a
    // late answer for the old address from landing on the new user.
    m_AvatarImg->setImage(qf::ui::Image::imageNamed(kProfileDefaultAvatar));
    KOTAN_ProfileSdk& sdk = GetKOTANProfileSdk();
    sdk.CancelGetImageFromCache(this);
    sdk.GetImageFromCache(*url, this, [this](const PictureDelivery& delivery) { iconUrlDoneLoading(delivery); });
}

void KOTAN_ProfileBaseInfoCell::iconUrlDoneLoading(const PictureDelivery& delivery)
{
    auto image = KOTAN_ImageOfPicture(delivery.image);
    m_AvatarImg->setImage(image ? image : qf::ui::Image::imageNamed(kProfileDefaultAvatar));
}

// An unknown category gives no text rather than an empty one, which setEntry takes as a line
// without a label.
std::optional<std::string> KOTAN_ProfileBaseInfoCell::getCatString(int category)
{
    switch (category) {
    case CatUserName: return KOTAN_TextOf("KOTAN_PROFILE_USERNAME_STR");
    case CatHome: return KOTAN_TextOf("KOTAN_PROFILE_HOME_STR");
    case CatGender: return KOTAN_TextOf("KOTAN_PROFILE_GENDER_STR");
    case CatAge: return KOTAN_TextOf("KOTAN_PROFILE_AGE_STR");
    case CatEmail: return KOTAN_TextOf("KOTAN_PROFILE_EMAIL_STR");
    case CatMobile: return KOTAN_TextOf("KOTAN_PROFILE_MOBILE_STR");
    case CatPrivacy: return KOTAN_TextOf("KOTAN_STRING_PRIVACY_CAPS_COLON_STR");
    case CatRealName: return KOTAN_TextOf("KOTAN_PROFILE_REAL_NAME_STR");
    case CatLastLogin: return KOTAN_TextOf("KOTAN_FRIENDS_LAST_LOGIN_DEFAULT_STR");
    default: return std::nullopt;
    }
}

void KOTAN_ProfileBaseInfoCell::switchLayoutPressed()
{
    if (auto* listener = listenerAs<KOTAN_ProfileBaseInfoDelegate>())
        listener->switchLayout();
}

void KOTAN_ProfileBaseInfoCell::clearEntry()
{
    mNumEntries = 0;
    for (const auto& entry : m_Entries) {
        entry->clearEntry();
        entry->setHidden(true);
    }
}

// Returns false and leaves the card unchanged when it is full or the data is blank, so a missing
// fact leaves no gap. getMaxEntries must not exceed the number of lines made in the constructor,
// as the count indexes them.
bool KOTAN_ProfileBaseInfoCell::activateEntry(int category, const std::string& data)
{
    if (mNumEntries >= getMaxEntries())
        return false;
    if (IsBlankProfileFact(data))
        return false;
    KOTAN_ProfileInfoEntryView& entry = *m_Entries[static_cast<size_t>(mNumEntries)];
    entry.setHidden(false);
    // The line limit has to be set before setEntry, which lays out the text and takes its height.
    entry.setMaxNumberOfLines(category == CatEmail ? 2 : 1);
    entry.setEntry(0, 0, getCatString(category), data);
    // Comes after setEntry, which puts the line back at its original y. If the line above is at 34
    // and an email made it 30 high, this one goes to 64 instead of the 52 it was built with.
    if (mNumEntries > 0) {
        const qf::ui::Rect previous = m_Entries[static_cast<size_t>(mNumEntries - 1)]->frame();
        const qf::ui::Rect own = entry.frame();
        entry.setFrame(
            qf::ui::MakeRect(own.origin.x, previous.origin.y + previous.size.height, own.size.width, own.size.height));
    }
    ++mNumEntries;
    return true;
}

KOTAN_ProfileInfoCell::KOTAN_ProfileInfoCell(std::string reuseIdentifier, float height)
    : KOTAN_ProfileBaseInfoCell(std::move(reuseIdentifier), height)
{
    // Logout is an underlined label with a button of the same frame added over it to take the
    // touch. Both controls hang from the bottom edge: at height 120 logout sits at y 94 and edit
    // at 88.
    m_LogoutBtn = std::make_shared<UnderlinedLabel>(qf::ui::MakeRect(10, height - 26, 80, 18));
    m_LogoutTouch = std::make_shared<qf::ui::Button>(m_LogoutBtn->frame());
    m_EditButton = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(230, height - 32, 80, 26));
    m_LogoutBtn->setFont(KOTAN_ArialFont(12.0f));
    m_EditButton->titleLabel()->setFont(KOTAN_ArialFont(12.0f));
    addSubview(m_LogoutBtn);
    addSubview(m_LogoutTouch);
    addSubview(m_EditButton);
    m_LogoutTouch->addAction([this](qf::ui::Button&) { logoutPressed(); });
    m_EditButton->addAction([this](qf::ui::Button&) { editPressed(); });
}

KOTAN_ProfileInfoCell::~KOTAN_ProfileInfoCell() = default;

void KOTAN_ProfileInfoCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_ProfileBaseInfoCell::takeLayout(source);
    placeOutlet(source, "mLogoutBtn", *m_LogoutBtn);
    // The touch button has no outlet of its own, so it must follow the label once that is placed.
    m_LogoutTouch->setFrame(m_LogoutBtn->frame());
    placeOutlet(source, "mEditButton", *m_EditButton);
}

void KOTAN_ProfileInfoCell::setTexts()
{
    m_LogoutBtn->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_PROFILE_LOGOUT_STR")));
    m_EditButton->setTitle(KOTAN_ShownText(KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_EDIT_STR")),
                           qf::ui::ControlState::Normal);
}

void KOTAN_ProfileInfoCell::initialize()
{
    setTexts();
    KOTAN_ProfileBaseInfoCell::initialize();
}

// Looks the texts up again on each appearance, so a card kept while the texts changed shows the
// current ones.
void KOTAN_ProfileInfoCell::viewWillAppear(bool)
{
    setTexts();
}

void KOTAN_ProfileInfoCell::logoutPressed()
{
    if (auto* listener = listenerAs<KOTAN_ProfileInfoDelegate>())
        listener->logout();
}

// Editing has its own listener interface, apart from logout, so a listener may handle one without
// the other.
void KOTAN_ProfileInfoCell::editPressed()
{
    if (auto* listener = listenerAs<KOTAN_ProfileInfoEditDelegate>())
        listener->editPressed(*m_EditButton);
}

} // namespace zorb
