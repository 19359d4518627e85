// The header of a group of people: its title, a counter or the network's
// icon, and the arrow that shows whether the group is collapsed.
#pragma once

#include "zorb/ui/KOTAN_TableViewCell.h"

#include <memory>
#include <string>

namespace qf::ui {
class ImageView;
class Label;
}

namespace zorb {

class KOTAN_CounterView;

class KOTAN_FriendSectionHeaderCell : public KOTAN_TableViewCell {
public:
    static const char* getNibName() { return "KOTAN_FriendSectionHeaderCell"; }
    // The icon of each network: 0 the address book, 1 the platform,
    // 2 Facebook, 3 web mail, 4 Twitter.
    static const char* networkIconName(int network);

    KOTAN_FriendSectionHeaderCell();
    ~KOTAN_FriendSectionHeaderCell() override;

    void setTitle(const std::string& text);
    void setCounterValue(int value);
    // Any other network leaves the image.
    void setIconImg(int network);
    // Collapsed: the arrow turned a quarter to the left.
    void setIsCollapsed(bool collapsed);

    const std::shared_ptr<qf::ui::Label>& mTitleLblView() const { return m_TitleLblView; }
    const std::shared_ptr<qf::ui::ImageView>& mIconImgView() const { return m_IconImgView; }
    const std::shared_ptr<qf::ui::ImageView>& mArrowImgView() const { return m_ArrowImgView; }
    const std::shared_ptr<KOTAN_CounterView>& mCounterView() const { return m_CounterView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::Label> m_TitleLblView;
    std::shared_ptr<qf::ui::ImageView> m_IconImgView;
    std::shared_ptr<qf::ui::ImageView> m_ArrowImgView;
    std::shared_ptr<KOTAN_CounterView> m_CounterView;
};

} // namespace zorb
