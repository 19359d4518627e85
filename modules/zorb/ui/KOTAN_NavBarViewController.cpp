/*
 * Builds the bar's views from the layout, with default boxes for missing outlets, and passes taps
 * to a listener. create() loads the view at once because the setters use the outlets without
 * testing them for null. The logo and the close button share one action, which goes through
 * logoPressed() to mDelegate, so the listener is not told which of the two was tapped. Later calls
 * only change what those same views show or where they stand.
 */
#include "zorb/ui/KOTAN_NavBarViewController.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"

#include "qf/scene2dnew/IFont.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

namespace zorb {

namespace {

constexpr float kTitleFontSize = 18.0f;
// The bar is laid out for a 320-point column.
constexpr float kNavBarColumnWidth = 320.0f;
// flipImage() keeps both buttons this far from the column's edges. The default boxes agree with
// it: the logo ends at 276 + 34 = 310, ten short of 320, and the close button starts at 10.
constexpr float kEdgeGap = 10.0f;

// Where the views stand when the layout lacks their nodes.
const qf::ui::Size kNavBarDefaultSize{kNavBarColumnWidth, 44};
const qf::ui::Rect kNavBarDefaultBackground = qf::ui::MakeRect(0, 0, kNavBarColumnWidth, 44);
const qf::ui::Rect kNavBarDefaultTitle = qf::ui::MakeRect(60, 0, 200, 44);
const qf::ui::Rect kNavBarDefaultLogo = qf::ui::MakeRect(276, 4, 34, 36);
const qf::ui::Rect kNavBarDefaultClose = qf::ui::MakeRect(10, 7, 30, 30);
// The buttons' pictures in the overlay's pack (none without it).
constexpr const char* kNavBarLogoImage = "kotan_logo_button.png";
constexpr const char* kNavBarCloseImage = "kotan_close_button.png";

} // namespace

std::shared_ptr<KOTAN_NavBarViewController> KOTAN_NavBarViewController::create()
{
    std::shared_ptr<KOTAN_NavBarViewController> bar(new KOTAN_NavBarViewController());
    // Loading has to wait until a shared_ptr owns the bar: loadView() calls weak_from_this(),
    // which would be empty inside the constructor and leave both buttons dead.
    bar->view();
    return bar;
}

KOTAN_NavBarViewController::~KOTAN_NavBarViewController() = default;

void KOTAN_NavBarViewController::loadView()
{
    const KOTAN_LayoutSource source(kNibName, kNavBarDefaultSize);
    m_NavImgView = std::make_shared<qf::ui::ImageView>(source.frame("mNavImgView", kNavBarDefaultBackground));
    m_TitleLblView = std::make_shared<qf::ui::Label>(source.frame("mTitleLblView", kNavBarDefaultTitle));
    m_LogoImgView = std::make_shared<qf::ui::Button>(source.frame("mLogoImgView", kNavBarDefaultLogo));
    m_CloseImgView = std::make_shared<qf::ui::Button>(source.frame("mCloseImgView", kNavBarDefaultClose));
    m_DisabledImgView = std::make_shared<qf::ui::ImageView>(source.frame("mDisabledImgView", kNavBarDefaultBackground));
    m_DisabledImgView->setHidden(true);
    m_LogoImgView->setImage(qf::ui::Image::imageNamed(kNavBarLogoImage), qf::ui::ControlState::Normal);
    m_CloseImgView->setImage(qf::ui::Image::imageNamed(kNavBarCloseImage), qf::ui::ControlState::Normal);

    m_TitleLblView->setFont(qf::IFont::CreatePlatformFont(L"Arial", kTitleFontSize));
    m_TitleLblView->setTextColor(qf::Color(255, 255, 255, 255));
    m_TitleLblView->setTextAlignment(qf::ui::TextAlignment::Center);

    const std::shared_ptr<qf::ui::View>& view = source.view();
    view->addSubview(m_NavImgView);
    view->addSubview(m_TitleLblView);
    view->addSubview(m_LogoImgView);
    view->addSubview(m_CloseImgView);
    view->addSubview(m_DisabledImgView);

    // The bar holds the buttons and they hold this action, so a strong pointer here would keep the
    // bar alive in a cycle. With a weak one, a tap after the bar is gone does nothing.
    std::weak_ptr<ViewController> self = weak_from_this();
    auto pressed = [self](qf::ui::Button&) {
        if (auto bar = std::static_pointer_cast<KOTAN_NavBarViewController>(self.lock()))
            bar->logoPressed();
    };
    m_LogoImgView->addAction(pressed);
    m_CloseImgView->addAction(pressed);
    setView(view);
}

void KOTAN_NavBarViewController::setTitle(const std::string& title)
{
    ViewController::setTitle(title);
    m_TitleLblView->setText(KOTAN_ShownText(title));
}

void KOTAN_NavBarViewController::setNavImage(const std::shared_ptr<qf::ui::Image>& image)
{
    m_NavImgView->setImage(image);
}

void KOTAN_NavBarViewController::disableLogoIcon(bool disabled)
{
    m_LogoImgView->setHidden(disabled);
    m_CloseImgView->setHidden(disabled);
}

// Only the x positions change; sizes and heights stay as the layout gave them. With the default
// boxes, true puts the logo at 10 and the close button at 320 - 10 - 30 = 280; false puts the logo
// at 320 - 34 - 10 = 276 and the close button at 10. Both cases compute from the column width, not
// from the previous position, so repeating a call changes nothing.
void KOTAN_NavBarViewController::flipImage(bool flip)
{
    qf::ui::Rect logo = m_LogoImgView->frame();
    qf::ui::Rect close = m_CloseImgView->frame();
    if (flip) {
        m_NavImgView->setTransform(qf::ui::AffineTransform::MakeScale(-1.0f, 1.0f));
        logo.origin.x = kEdgeGap;
        close.origin.x = kNavBarColumnWidth - kEdgeGap - close.size.width;
    } else {
        m_NavImgView->setTransform(qf::ui::AffineTransform::Identity());
        logo.origin.x = kNavBarColumnWidth - logo.size.width - kEdgeGap;
        close.origin.x = kEdgeGap;
    }
    m_LogoImgView->setFrame(logo);
    m_CloseImgView->setFrame(close);
}

// The delegate is a plain pointer that the bar does not own; it must stay valid while set, or be
// replaced with null, which makes taps do nothing.
void KOTAN_NavBarViewController::logoPressed()
{
    if (mDelegate != nullptr)
        mDelegate->logoPressed();
}

} // namespace zorb
