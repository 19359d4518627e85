// The row of an empty list: a picture, a short or long name, a description
// and the Go button that leads to finding friends.
#pragma once

#include "zorb/ui/KOTAN_TableViewCell.h"

#include <memory>

namespace qf::ui {
class Button;
class ImageView;
class Label;
}

namespace zorb {

class KOTAN_FriendsBlankCell : public KOTAN_TableViewCell {
public:
    static const char* getNibName() { return "KOTAN_FriendsBlankCell"; }
    KOTAN_FriendsBlankCell();
    ~KOTAN_FriendsBlankCell() override;

    // The row never highlights.
    void initialize() override {}
    void goPressed();
    // Without the button the texts run to 10 points from the row's edge.
    void hideGoButton();

    const std::shared_ptr<qf::ui::Button>& mGoBtnView() const { return m_GoBtnView; }
    const std::shared_ptr<qf::ui::Label>& mNameLblView() const { return m_NameLblView; }
    const std::shared_ptr<qf::ui::Label>& mNameLongLblView() const { return m_NameLongLblView; }
    const std::shared_ptr<qf::ui::Label>& mDescriptionLblView() const { return m_DescriptionLblView; }
    const std::shared_ptr<qf::ui::ImageView>& mImageView() const { return m_ImageView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::Button> m_GoBtnView;
    std::shared_ptr<qf::ui::Label> m_NameLblView;
    std::shared_ptr<qf::ui::Label> m_NameLongLblView;
    std::shared_ptr<qf::ui::Label> m_DescriptionLblView;
    std::shared_ptr<qf::ui::ImageView> m_ImageView;
};

} // namespace zorb
