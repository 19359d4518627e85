/*
 * Lays out the row that stands in for an empty list and passes a press of its Go button to the
 * cell's listener. The constructor gives the views their starting frames and wires the button, and
 * takeLayout then places the same views from a layout. hideGoButton works from the frames of that
 * moment, so it belongs after the layout is taken.
 */
#include "zorb/ui/KOTAN_FriendsBlankCell.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/KOTAN_UserCellListeners.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

namespace zorb {

KOTAN_FriendsBlankCell::KOTAN_FriendsBlankCell()
    : KOTAN_TableViewCell(getNibName(), qf::ui::MakeRect(0, 0, kDefaultWidth, 80))
{
    m_ImageView = std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(10, 10, 60, 60));
    m_NameLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(80, 10, 150, 20));
    m_NameLongLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(80, 10, 150, 40));
    m_DescriptionLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(80, 34, 150, 36));
    m_GoBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(250, 25, 60, 30));
    m_NameLblView->setFont(KOTAN_ArialFont(14.0f));
    m_NameLongLblView->setFont(KOTAN_ArialFont(14.0f));
    m_DescriptionLblView->setFont(KOTAN_ArialFont(12.0f));
    m_GoBtnView->titleLabel()->setFont(KOTAN_ArialFont(12.0f));
    addSubview(m_ImageView);
    addSubview(m_NameLblView);
    addSubview(m_NameLongLblView);
    addSubview(m_DescriptionLblView);
    addSubview(m_GoBtnView);
    // The action holds a plain this, so the button must not be pressed once the cell is gone.
    m_GoBtnView->addAction([this](qf::ui::Button&) { goPressed(); });
}

KOTAN_FriendsBlankCell::~KOTAN_FriendsBlankCell() = default;

void KOTAN_FriendsBlankCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_TableViewCell::takeLayout(source);
    placeOutlet(source, "mImageView", *m_ImageView);
    placeOutlet(source, "mNameLblView", *m_NameLblView);
    placeOutlet(source, "mNameLongLblView", *m_NameLongLblView);
    placeOutlet(source, "mDescriptionLblView", *m_DescriptionLblView);
    placeOutlet(source, "mGoBtnView", *m_GoBtnView);
}

// Without a listener of this type the press has no effect.
void KOTAN_FriendsBlankCell::goPressed()
{
    if (auto* listener = listenerAs<KOTAN_FriendsBlankDelegate>())
        listener->friendsBlankGoPressed();
}

void KOTAN_FriendsBlankCell::hideGoButton()
{
    m_GoBtnView->setHidden(true);
    const float width = frame().size.width;
    for (const auto& label : {m_NameLblView, m_DescriptionLblView}) {
        const qf::ui::Rect now = label->frame();
        // The left edge and height stay. In a row 320 wide a label at x 80 becomes 320 - 80 - 10 =
        // 230 wide, and a second call gives the same frame.
        label->setFrame(qf::ui::MakeRect(now.origin.x, now.origin.y, width - now.origin.x - 10, now.size.height));
    }
}

} // namespace zorb
