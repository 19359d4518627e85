/*
 * Lays out and fills the display rows of the settings, and loads the avatar picture for the row
 * that has one. Construction places the controls in code, takeLayout lets a layout source move
 * them, and initialize records where the two labels ended up. setTitle then works from those
 * frames to fit the value beside the title. Presses go out through the cell's listener, while
 * pictures come in through the installed profile SDK under the owner pointer as key.
 */
#include "zorb/ui/KOTAN_ProfileSettingsEditCell.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_ProfileSdk.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <cmath>
#include <typeinfo>

namespace zorb {

namespace {

// As good as unbounded, for a title measured on its one line.
constexpr float kSettingsTitleUnboundedWidth = 999999.0f;

} // namespace

KOTAN_ProfileSettingsEditCell::KOTAN_ProfileSettingsEditCell(std::string reuseIdentifier, float height)
    : KOTAN_TableViewCell(std::move(reuseIdentifier), qf::ui::MakeRect(0, 0, kDefaultWidth, height))
{
    mTitleLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(10, 13, 90, 18));
    mValueLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(110, 13, 135, 18));
    mEditBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(252, 8, 60, 28));
    mTitleLblView->setFont(KOTAN_ArialFont(13.0f));
    mValueLblView->setFont(KOTAN_ArialFont(13.0f));
    mEditBtnView->titleLabel()->setFont(KOTAN_ArialFont(12.0f));
    addSubview(mTitleLblView);
    addSubview(mValueLblView);
    addSubview(mEditBtnView);
    mEditBtnView->addAction([this](qf::ui::Button&) { editBtnPressed(); });
    // Recorded here already so that setTitle has valid frames to return to even before initialize
    // runs.
    mTitleLblOriginalFrame = mTitleLblView->frame();
    mValueLblOriginalFrame = mValueLblView->frame();
}

KOTAN_ProfileSettingsEditCell::~KOTAN_ProfileSettingsEditCell() = default;

void KOTAN_ProfileSettingsEditCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_TableViewCell::takeLayout(source);
    placeOutlet(source, "mTitleLblView", *mTitleLblView);
    placeOutlet(source, "mValueLblView", *mValueLblView);
    placeOutlet(source, "mEditBtnView", *mEditBtnView);
}

void KOTAN_ProfileSettingsEditCell::setEditTitle()
{
    mEditBtnView->setTitle(KOTAN_ShownText(KOTAN_TextOf("KOTAN_PROFILE_SETTINGS_EDIT_STR")),
                           qf::ui::ControlState::Normal);
}

void KOTAN_ProfileSettingsEditCell::initialize()
{
    KOTAN_TableViewCell::initialize();
    setEditTitle();
    // Recorded a second time because takeLayout may have moved the labels since construction.
    // Running this after setTitle would make the shifted frames the new starting point.
    mTitleLblOriginalFrame = mTitleLblView->frame();
    mValueLblOriginalFrame = mValueLblView->frame();
}

void KOTAN_ProfileSettingsEditCell::viewWillAppear(bool)
{
    setEditTitle();
}

void KOTAN_ProfileSettingsEditCell::resetLabelFrames()
{
    mTitleLblView->setFrame(mTitleLblOriginalFrame);
    mValueLblView->setFrame(mValueLblOriginalFrame);
}

void KOTAN_ProfileSettingsEditCell::setTitle(const std::optional<std::string>& title)
{
    // A reused display row must not grow from the shift of its last title;
    // the avatar row and the editors keep their own placing.
    if (typeid(*this) == typeid(KOTAN_ProfileSettingsEditCell))
        resetLabelFrames();
    // Both frames are copied before the title changes size, since the gap and the shift are
    // measured against the old positions.
    const qf::ui::Rect titleFrame = mTitleLblView->frame();
    const qf::ui::Rect valueFrame = mValueLblView->frame();
    mTitleLblView->setText(KOTAN_ShownText(title.value_or(std::string())));
    const float gap = std::trunc(valueFrame.origin.x - (titleFrame.origin.x + titleFrame.size.width));

    const float width =
        mTitleLblView->sizeThatFits(qf::ui::Size{kSettingsTitleUnboundedWidth, titleFrame.size.height}).width;
    mTitleLblView->setFrame(
        qf::ui::MakeRect(titleFrame.origin.x, titleFrame.origin.y, width, titleFrame.size.height));

    // With the built-in frames the title spans 10 to 100 and the value starts at 110, a gap of 10.
    // A title 120 wide gives a shift of 30: the value moves to 140 and narrows from 135 to 105, so
    // it still ends at 245. A title 40 wide gives -50, and the value starts at 60 with a width of
    // 185.
    const float shift = std::trunc(titleFrame.origin.x + width + gap - valueFrame.origin.x);
    mValueLblView->setFrame(qf::ui::MakeRect(valueFrame.origin.x + shift, valueFrame.origin.y,
                                             valueFrame.size.width - shift, valueFrame.size.height));
}

void KOTAN_ProfileSettingsEditCell::setValue(const std::optional<std::string>& value)
{
    mValueLblView->setText(KOTAN_ShownText(value.value_or(std::string())));
}

void KOTAN_ProfileSettingsEditCell::editBtnPressed()
{
    // A listener that lacks the edit interface is passed over, so the press then does nothing.
    if (auto* listener = listenerAs<KOTAN_ProfileSettingsEditDelegate>())
        listener->editSetting(indexPathOrFirst());
}

// An override of this overload in a subclass hides the one without arguments by name, unless the
// subclass adds a using declaration.
void KOTAN_ProfileSettingsEditCell::hideKeyboard(qf::ui::View*) {}

void KOTAN_ProfileSettingsEditCell::hideKeyboard()
{
    if (auto* listener = listenerAs<KOTAN_ProfileSettingsEditingDelegate>())
        listener->hideKeyboard();
}

void KOTAN_ProfileSettingsEditCell::setMDelegate(KOTAN_CellListener* delegate)
{
    KOTAN_TableViewCell::setMDelegate(delegate);
    listenerChanged(delegate);
}

KOTAN_ProfileSettingsIcon::KOTAN_ProfileSettingsIcon(std::shared_ptr<qf::ui::ImageView> view, const void* owner)
    : m_View(std::move(view)), m_Owner(owner)
{
}

KOTAN_ProfileSettingsIcon::~KOTAN_ProfileSettingsIcon()
{
    // The delivery callback holds a bare pointer to this icon, so its requests have to end before
    // it does.
    GetKOTANProfileSdk().CancelGetImageFromCache(m_Owner);
}

void KOTAN_ProfileSettingsIcon::setIcon(const std::string& url)
{
    // The default goes in before the request, so a reused row drops its old picture at once and a
    // delivery made during the request is not overwritten.
    m_View->setImage(qf::ui::Image::imageNamed(kDefaultImage));
    KOTAN_ProfileSdk& sdk = GetKOTANProfileSdk();
    // Old and new requests share the same owner key, so the cancel has to come first; after the
    // request it would apply to the new one too.
    sdk.CancelGetImageFromCache(m_Owner);
    sdk.GetImageFromCache(url, m_Owner, [this](const PictureDelivery& delivery) { iconUrlDoneLoading(delivery); });
}

void KOTAN_ProfileSettingsIcon::iconUrlDoneLoading(const PictureDelivery& delivery)
{
    auto image = KOTAN_ImageFromPicture(delivery.image);
    m_View->setImage(image ? image : qf::ui::Image::imageNamed(kDefaultImage));
}

KOTAN_ProfileSettingsEditImageCell::KOTAN_ProfileSettingsEditImageCell()
    : KOTAN_ProfileSettingsEditCell(kReuseIdentifier, kHeight),
      mIconImgView(std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(110, 11, 40, 40))),
      m_Icon(mIconImgView, this)
{
    addSubview(mIconImgView);
    // The picture stands where a value would.
    mTitleLblView->setFrame(qf::ui::MakeRect(10, 22, 90, 18));
    // The value starts 10 to the right of the picture, which ends at 150, and keeps the plain
    // row's right edge of 245. Labels, picture and button all centre on y 31.
    mValueLblView->setFrame(qf::ui::MakeRect(160, 22, 85, 18));
    mEditBtnView->setFrame(qf::ui::MakeRect(252, 17, 60, 28));
}

KOTAN_ProfileSettingsEditImageCell::~KOTAN_ProfileSettingsEditImageCell() = default;

void KOTAN_ProfileSettingsEditImageCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_ProfileSettingsEditCell::takeLayout(source);
    placeOutlet(source, "mIconImgView", *mIconImgView);
}

} // namespace zorb
