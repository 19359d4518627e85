/*
 * Builds a popup's view from its layout, makes its title and message labels, and handles its
 * showing and closing. loadView sets the root view first and calls buildOutlets last, where a
 * derived popup can add its own controls through makeButton and makeLabel, both of which attach to
 * that root. showOverTablet and hideOverTablet look the host up afresh on each call and share its
 * grey image; they act only in tablet mode. closeItself goes through viewWillDisappear before it
 * takes the view off its parent.
 */
#include "zorb/ui/KOTAN_SmallPopupViewController.h"

#include "zorb/core/OverlayEntries.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

namespace zorb {

namespace {

constexpr int kTabletMode = 2;

} // namespace

KOTAN_SmallPopupHost* GetKOTANSmallPopupHost()
{
    // Null both when there is no main controller and when the one there does not implement the
    // host interface, so callers check the result before use.
    return dynamic_cast<KOTAN_SmallPopupHost*>(GetKOTANUIMainViewController());
}

KOTAN_SmallPopupViewController::KOTAN_SmallPopupViewController(std::string nibName, float width, float height)
    : m_NibName(std::move(nibName)), m_Width(width), m_Height(height)
{
}

KOTAN_SmallPopupViewController::~KOTAN_SmallPopupViewController() = default;

void KOTAN_SmallPopupViewController::loadView()
{
    const KOTAN_LayoutSource source(m_NibName.c_str(), qf::ui::Size{m_Width, m_Height});
    const qf::ui::Size size = source.view()->frame().size;
    auto root = std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, size.width, size.height));
    source.view()->setFrame(qf::ui::MakeRect(0, 0, size.width, size.height));
    root->addSubview(source.view());
    setView(root);
    // The fallback boxes leave 20 points on each side: a popup 280 wide gets labels 240 wide. They
    // join the root after the layout's view, so they lie above its art.
    m_TitleLblView = makeLabel(source, "mTitleLblView", qf::ui::MakeRect(20, 15, size.width - 40, 22), 16.0f);
    m_MessageLblView = makeLabel(source, "mMessageLblView", qf::ui::MakeRect(20, 45, size.width - 40, 60), 13.0f);
    m_MessageLblView->setNumberOfLines(0);
    buildOutlets(source);
}

std::shared_ptr<qf::ui::Button> KOTAN_SmallPopupViewController::makeButton(const KOTAN_LayoutSource& source,
                                                                           const char* outlet,
                                                                           const qf::ui::Rect& fallback)
{
    auto button = std::make_shared<qf::ui::Button>(source.frame(outlet, fallback));
    button->titleLabel()->setFont(KOTAN_ArialFont(14.0f));
    button->titleLabel()->setTextAlignment(qf::ui::TextAlignment::Center);
    view()->addSubview(button);
    return button;
}

std::shared_ptr<qf::ui::Label> KOTAN_SmallPopupViewController::makeLabel(const KOTAN_LayoutSource& source,
                                                                         const char* outlet,
                                                                         const qf::ui::Rect& fallback, float fontSize)
{
    auto label = std::make_shared<qf::ui::Label>(source.frame(outlet, fallback));
    label->setFont(KOTAN_ArialFont(fontSize));
    label->setTextAlignment(qf::ui::TextAlignment::Center);
    view()->addSubview(label);
    return label;
}

void KOTAN_SmallPopupViewController::setBothTitles(qf::ui::Button& button, const std::string& text)
{
    button.setTitle(KOTAN_ShownText(text), qf::ui::ControlState::Normal);
    button.setTitle(KOTAN_ShownText(text), qf::ui::ControlState::Highlighted);
}

void KOTAN_SmallPopupViewController::setText(qf::ui::Label& label, const std::string& text)
{
    label.setText(KOTAN_ShownText(text));
}

void KOTAN_SmallPopupViewController::showOverTablet()
{
    KOTAN_SmallPopupHost* host = GetKOTANSmallPopupHost();
    if (host == nullptr || host->getKOTANUIMode() != kTabletMode)
        return;
    if (qf::ui::ImageView* grey = host->navBarDisabledImage())
        grey->setHidden(false);
    const qf::ui::Rect frame = view()->frame();
    // Only the height changes: a popup of 280 by 240 at 20, 200 becomes 280 by 700 in the same
    // place when the background is 700 high. hideOverTablet does not set the old height back.
    view()->setFrame(qf::ui::MakeRect(frame.origin.x, frame.origin.y, frame.size.width, host->defaultBackgroundHeight()));
}

void KOTAN_SmallPopupViewController::hideOverTablet()
{
    KOTAN_SmallPopupHost* host = GetKOTANSmallPopupHost();
    if (host == nullptr || host->getKOTANUIMode() != kTabletMode)
        return;
    if (qf::ui::ImageView* grey = host->navBarDisabledImage())
        grey->setHidden(true);
}

void KOTAN_SmallPopupViewController::closeItself()
{
    // Called by hand while the view still has its parent, so a derived popup's override runs
    // before the view is gone.
    viewWillDisappear(false);
    view()->removeFromSuperview();
}

} // namespace zorb
