/*
 * Builds a 30-point-high section header and switches what its right end shows. The constructor
 * creates the arrow, title, icon and counter. After that, setCounterValue and setIconImg each show
 * one of the two right-hand views and hide the other, so the later call wins. The title and arrow
 * change independently of that choice.
 */
#include "zorb/ui/KOTAN_FriendSectionHeaderCell.h"

#include "zorb/ui/KOTAN_CounterView.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <cmath>
#include <numbers>

namespace zorb {

const char* KOTAN_FriendSectionHeaderCell::networkIconName(int network)
{
    switch (network) {
    case 0: return "icon_mini_contact.png";
    case 1: return "icon_mini_kotan.png";
    case 2: return "icon_mini_facebook.png";
    case 3: return "btn_gmail.png";
    case 4: return "icon_mini_twitter.png";
    default: return nullptr;
    }
}

KOTAN_FriendSectionHeaderCell::KOTAN_FriendSectionHeaderCell()
    : KOTAN_TableViewCell(getNibName(), qf::ui::MakeRect(0, 0, kDefaultWidth, 30))
{
    // With the fallback counter size, every view is centred on y = 15, half the row height: the
    // arrow gives 9 + 12 / 2, the title 5 + 20 / 2.
    m_ArrowImgView = std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(8, 9, 12, 12));
    m_ArrowImgView->setImage(qf::ui::Image::imageNamed("arrow_down.png"));
    m_TitleLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(28, 5, 220, 20));
    m_TitleLblView->setFont(KOTAN_ArialFont(14.0f));
    m_IconImgView = std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(290, 7, 16, 16));
    m_CounterView = KOTAN_CounterView::counterViewFromNib();
    if (!m_CounterView)
        m_CounterView = std::make_shared<KOTAN_CounterView>(qf::ui::MakeRect(0, 0, 24, 20));
    // Only the origin is fixed here; a counter from the nib keeps its own size. At 24 by 20 its
    // centre is x = 286 + 12 = 298, the same as the icon's 290 + 8.
    const qf::ui::Size counter = m_CounterView->frame().size;
    m_CounterView->setFrame(qf::ui::MakeRect(286, 5, counter.width, counter.height));
    addSubview(m_ArrowImgView);
    addSubview(m_TitleLblView);
    addSubview(m_IconImgView);
    addSubview(m_CounterView);
}

KOTAN_FriendSectionHeaderCell::~KOTAN_FriendSectionHeaderCell() = default;

void KOTAN_FriendSectionHeaderCell::takeLayout(const KOTAN_LayoutSource& source)
{
    // All four views are dereferenced below, so this must not run before the constructor body has
    // created them.
    KOTAN_TableViewCell::takeLayout(source);
    placeOutlet(source, "mTitleLblView", *m_TitleLblView);
    placeOutlet(source, "mIconImgView", *m_IconImgView);
    placeOutlet(source, "mArrowImgView", *m_ArrowImgView);
    placeOutlet(source, "mCounterView", *m_CounterView);
}

void KOTAN_FriendSectionHeaderCell::setTitle(const std::string& text)
{
    m_TitleLblView->setText(KOTAN_ShownText(text));
}

void KOTAN_FriendSectionHeaderCell::setCounterValue(int value)
{
    m_CounterView->setHidden(false);
    m_IconImgView->setHidden(true);
    m_CounterView->setLblValue(value);
}

void KOTAN_FriendSectionHeaderCell::setIconImg(int network)
{
    m_CounterView->setHidden(true);
    m_IconImgView->setHidden(false);
    // An unknown network, such as 7, still hides the counter and reveals the icon view with
    // whatever image it had before.
    if (const char* name = networkIconName(network))
        m_IconImgView->setImage(qf::ui::Image::imageNamed(name));
}

void KOTAN_FriendSectionHeaderCell::setIsCollapsed(bool collapsed)
{
    // The angle is absolute, so repeating a call does not turn the arrow further, and expanding
    // restores the identity transform.
    m_ArrowImgView->setTransform(collapsed ? qf::ui::AffineTransform::MakeRotation(-std::numbers::pi_v<float> / 2)
                                           : qf::ui::AffineTransform{});
}

} // namespace zorb
