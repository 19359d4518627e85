/*
 * Builds the error popup's views from its layout, or from fixed frames where nodes are missing,
 * and moves them as texts change. create loads the view, and viewDidLoad records the first
 * button's place before it fills in the generic texts. setTitle and setButton2Title read the
 * popup's width when called, so a frame of another width has to be set before them to count. Both
 * buttons and dismissPopup end in closeWithButton, which asks the listener first and the popup
 * manager last.
 */
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/overlay/KOTAN_LayoutOutlets.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"

#include "qf/scene2dnew/IFont.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/LayoutView.h"

#include <algorithm>

namespace zorb {

namespace {

// The generic texts: something went wrong, an unexpected error, OK.
constexpr int kGenericTitleKey = 301;
constexpr int kGenericMessageKey = 265;
constexpr int kGenericButtonKey = 161;
constexpr float kMessageFontSize = 12.0f;
constexpr float kTitleFontSize = 16.0f;
constexpr float kButtonFontSize = 14.0f;
constexpr const char* kButtonPlate = "btn_gray_ex_large_on.png";
// Gaps of the title line and below it.
constexpr float kImageMargin = 10.0f;
constexpr float kMessageGap = 5.0f;

// Where the views stand when the layout lacks their nodes.
const qf::ui::Rect kDefaultFrame = qf::ui::MakeRect(0, 0, 280, 170);
const qf::ui::Rect kDefaultImage = qf::ui::MakeRect(10, 12, 24, 24);
const qf::ui::Rect kDefaultTitle = qf::ui::MakeRect(44, 12, 226, 24);
const qf::ui::Rect kDefaultMessage = qf::ui::MakeRect(10, 44, 260, 64);
const qf::ui::Rect kDefaultButton1 = qf::ui::MakeRect(20, 120, 110, 36);
const qf::ui::Rect kDefaultButton2 = qf::ui::MakeRect(150, 120, 110, 36);

// An absent text becomes an empty string. The length is passed along with the pointer, so the text
// is not cut at a terminator.
qf::String Shown(const std::optional<std::string>& text)
{
    if (!text)
        return {};
    return qf::StringFromCString(qf::CString(text->data(), text->size()));
}

// Absent and empty count the same here: a button with either kind of title is hidden.
bool HasText(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

} // namespace

std::shared_ptr<KOTAN_PopupErrorMessageViewController> KOTAN_PopupErrorMessageViewController::create()
{
    // The constructor is private, so std::make_shared can't reach it. The shared pointer must own
    // the popup before view() runs, because loadView takes weak_from_this for the button actions.
    std::shared_ptr<KOTAN_PopupErrorMessageViewController> popup(new KOTAN_PopupErrorMessageViewController());
    popup->view();
    return popup;
}

KOTAN_PopupErrorMessageViewController::~KOTAN_PopupErrorMessageViewController() = default;

void KOTAN_PopupErrorMessageViewController::loadView()
{
    auto layout = qf::ui::LayoutView::loadLayoutNamed(getNibName(), qf::ui::Size{-1, -1});
    // A layout without a usable size would leave nothing to centre in, since titles and buttons
    // are placed by the popup's width.
    if (layout->frame().size.width <= 0 || layout->frame().size.height <= 0)
        layout->setFrame(kDefaultFrame);
    const qf::ui::Rect whole = qf::ui::MakeRect(0, 0, layout->frame().size.width, layout->frame().size.height);
    mBGView = MakeOutletView<qf::ui::View>(*layout, "mBGView", whole);
    // The other views lie on the background, which is brought to the front.
    const qf::ui::Point origin = mBGView->frame().origin;
    // Layout frames are relative to the popup, while these views become children of the
    // background, so its origin is taken off: a button at (20, 120) over a background at (10, 10)
    // gets (10, 110).
    auto onBackground = [&](const char* name, const qf::ui::Rect& fallback) {
        qf::ui::Rect frame = TakeOutletFrame(*layout, name, fallback);
        frame.origin.x -= origin.x;
        frame.origin.y -= origin.y;
        return frame;
    };
    mErrorImgView = std::make_shared<qf::ui::ImageView>(onBackground("mErrorImgView", kDefaultImage));
    mTitleLblView = std::make_shared<qf::ui::Label>(onBackground("mTitleLblView", kDefaultTitle));
    mMessageLblView = std::make_shared<qf::ui::Label>(onBackground("mMessageLblView", kDefaultMessage));
    mButton1View = std::make_shared<qf::ui::Button>(onBackground("mButton1View", kDefaultButton1));
    mButton2View = std::make_shared<qf::ui::Button>(onBackground("mButton2View", kDefaultButton2));

    mTitleLblView->setFont(qf::IFont::CreatePlatformFont(L"Arial", kTitleFontSize));
    mTitleLblView->setTextColor(qf::Color(255, 255, 255, 255));
    mMessageLblView->setNumberOfLines(0);
    mMessageLblView->setTextColor(qf::Color(255, 255, 255, 255));
    mMessageLblView->setTextAlignment(qf::ui::TextAlignment::Center);
    // The background is black: a button shows as a grey plate with a dark
    // title, or as a white title on the black where the pack lacks the plate.
    const auto plate = qf::ui::Image::imageNamed(kButtonPlate);
    for (const auto& button : {mButton1View, mButton2View}) {
        button->titleLabel()->setFont(qf::IFont::CreatePlatformFont(L"Arial", kButtonFontSize));
        if (plate) {
            button->setImage(plate, qf::ui::ControlState::Normal);
            button->titleLabel()->setTextColor(qf::Color(24, 28, 36, 255));
        } else {
            button->titleLabel()->setTextColor(qf::Color(255, 255, 255, 255));
        }
    }
    if (auto image = qf::ui::Image::imageNamed("error_icon.png"))
        mErrorImgView->setImage(image);
    for (const std::shared_ptr<qf::ui::View>& view :
         {std::static_pointer_cast<qf::ui::View>(mErrorImgView), std::static_pointer_cast<qf::ui::View>(mTitleLblView),
          std::static_pointer_cast<qf::ui::View>(mMessageLblView), std::static_pointer_cast<qf::ui::View>(mButton1View),
          std::static_pointer_cast<qf::ui::View>(mButton2View)})
        mBGView->addSubview(view);
    layout->addSubview(mBGView);

    // The buttons report to this controller for as long as it lives.
    std::weak_ptr<ViewController> self = weak_from_this();
    // The action holds the popup weakly. The popup owns its buttons, so a strong pointer in a
    // button's action would form a cycle and the popup would never be freed. The lock also keeps
    // it alive during the call.
    auto on = [self](void (KOTAN_PopupErrorMessageViewController::*action)()) {
        return [self, action](qf::ui::Button&) {
            if (auto popup = std::static_pointer_cast<KOTAN_PopupErrorMessageViewController>(self.lock()))
                ((*popup).*action)();
        };
    };
    mButton1View->addAction(on(&KOTAN_PopupErrorMessageViewController::button1Pressed));
    mButton2View->addAction(on(&KOTAN_PopupErrorMessageViewController::button2Pressed));
    setView(layout);
}

void KOTAN_PopupErrorMessageViewController::viewDidLoad()
{
    // Must come before setGenericError, which hides the second button and centres the first;
    // recorded later, this would be the centred place and two buttons could not return to their
    // layout.
    mOriginalRect = mButton1View->frame();
    mOriginalFrameRect = view()->frame();
    setGenericError();
    mMessageLblView->setFont(qf::IFont::CreatePlatformFont(L"Arial", kMessageFontSize));
    view()->bringSubviewToFront(mBGView);
}

// Centres the title by its measured width, puts the error image to its left, and hangs the message
// below them. An absent title is laid out like an empty one.
void KOTAN_PopupErrorMessageViewController::setTitle(const std::optional<std::string>& title)
{
    // The title shrinks to fit its label on one line, so it takes at most
    // the label's width.
    qf::ui::Label measure;
    // Measured in the label's own font, so changing that font calls for another setTitle to place
    // things anew.
    measure.setFont(mTitleLblView->font());
    measure.setText(Shown(title));
    const float labelWidth = mTitleLblView->frame().size.width;
    const float width = std::min(measure.sizeThatFits(qf::ui::Size{0, 0}).width, labelWidth);
    const float popupWidth = view()->frame().size.width;

    qf::ui::Rect image = mErrorImgView->frame();
    // With a popup 280 wide, an image of 24 and a title of 80, the image goes to (280 - 80) / 2 -
    // 24 - 10 = 66 and the title to 100. A title filling its 226 would give -7, so the margin of
    // 10 holds the image inside.
    image.origin.x = std::max(kImageMargin, (popupWidth - width) / 2 - image.size.width - kImageMargin);
    mErrorImgView->setFrame(image);
    qf::ui::Rect label = mTitleLblView->frame();
    label.origin.x = image.origin.x + image.size.width + kImageMargin;
    mTitleLblView->setFrame(label);
    mTitleLblView->setText(Shown(title));
    qf::ui::Rect message = mMessageLblView->frame();
    // Follows whichever of image and title reaches lower, so neither overlaps the message. The
    // message keeps its x and its size.
    message.origin.y = std::max(image.maxY(), label.maxY()) + kMessageGap;
    mMessageLblView->setFrame(message);
}

void KOTAN_PopupErrorMessageViewController::setMessage(const std::optional<std::string>& message)
{
    mMessageLblView->setText(Shown(message));
}

void KOTAN_PopupErrorMessageViewController::setButton1Title(const std::optional<std::string>& title)
{
    if (!HasText(title)) {
        mButton1View->setHidden(true);
        return;
    }
    mButton1View->setTitle(Shown(title), qf::ui::ControlState::Normal);
    mButton1View->setHidden(false);
}

// Also decides where the first button stands: at its recorded place beside a second one, or
// centred when alone. Only x changes when centring, so repeated calls give the same result; a
// button 110 wide in a popup of 280 lands at 85.
void KOTAN_PopupErrorMessageViewController::setButton2Title(const std::optional<std::string>& title)
{
    if (HasText(title)) {
        mButton2View->setTitle(Shown(title), qf::ui::ControlState::Normal);
        mButton2View->setHidden(false);
        mButton1View->setFrame(mOriginalRect);
        return;
    }
    mButton2View->setHidden(true);
    qf::ui::Rect frame = mButton1View->frame();
    frame.origin.x = (view()->frame().size.width - frame.size.width) / 2;
    mButton1View->setFrame(frame);
}

void KOTAN_PopupErrorMessageViewController::setButton1Img(const std::shared_ptr<qf::ui::Image>& image)
{
    mButton1View->setImage(image, qf::ui::ControlState::Normal);
}

void KOTAN_PopupErrorMessageViewController::hideErrorImage()
{
    mErrorImgView->setHidden(true);
}

// Calls the same setters as a screen would, and an absent second title leaves the OK button alone
// and centred.
void KOTAN_PopupErrorMessageViewController::setGenericError()
{
    KOTAN_StringManager& strings = *KOTAN_StringManager::getSharedInstance();
    setTitle(strings.getStringWithKey(kGenericTitleKey));
    setMessage(strings.getStringWithKey(kGenericMessageKey));
    setButton1Title(strings.getStringWithKey(kGenericButtonKey));
    setButton2Title(std::nullopt);
}

// Reads the title back from the label, so it is the text last set, and empty when that was absent.
std::string KOTAN_PopupErrorMessageViewController::getPopupTitle() const
{
    const qf::CString text = qf::StringToCString(mTitleLblView->text());
    return std::string(text.data(), text.size());
}

void KOTAN_PopupErrorMessageViewController::setFrame(const qf::ui::Rect& frame)
{
    view()->setFrame(frame);
    // The background lies inside the popup: it covers the popup's own box.
    mBGView->setFrame(qf::ui::MakeRect(0, 0, frame.size.width, frame.size.height));
    mBGView->setBackgroundColor(qf::Color(0, 0, 0, 255));
    mBGView->setAlpha(1.0f);
    if (mBGView->isHidden())
        PRINT_LOG("Hiddeb");
}

void KOTAN_PopupErrorMessageViewController::button1Pressed()
{
    closeWithButton(0);
}

void KOTAN_PopupErrorMessageViewController::button2Pressed()
{
    closeWithButton(1);
}

void KOTAN_PopupErrorMessageViewController::dismissPopup()
{
    closeWithButton(2);
}

void KOTAN_PopupErrorMessageViewController::closeWithButton(int index)
{
    // The manager releases this popup below; it lives to the end of the call.
    const std::shared_ptr<ViewController> keep = shared_from_this();
    bool told = false;
    // The listener is a plain pointer the popup does not own, so it has to stay alive for as long
    // as it is set here.
    if (m_Delegate != nullptr) {
        // The form with the popup is asked first for 0 and 2. The second button goes straight to
        // the form with the index alone, so a listener overriding just the longer form doesn't
        // hear of index 1.
        if (index != 1)
            told = m_Delegate->errorPopupClickedButtonAtIndex(index, *this);
        if (!told)
            told = m_Delegate->errorPopupClickedButtonAtIndex(index);
    }
    // A listener that answered true leaves the view where it is at this point; otherwise the popup
    // takes it off the screen itself.
    if (!told)
        view()->removeFromSuperview();
    // Runs whatever the listener answered, and after it, so the listener still finds the popup in
    // place.
    KOTAN_PopupMessageManager::getSharedInstance()->removeCurrentError();
}

} // namespace zorb
