// The picture of a Zeb used all over the interface; a button whose tap makes
// another Zeb the player's active Zeb. The picture comes from the portrait
// source and may fill in on a later refresh.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/UIButton.h"

#include <memory>

namespace qf::scene2d_new {
class Sprite;
}
namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Portrait : public UIButton {
public:
    explicit Portrait(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~Portrait() override;

    void Init() override;
    bool OnEvent(const Event& event) override;
    void OnClick() override;

    // Shows the Zeb's portrait of that kind (none for an empty id).
    void SetZeb(const Symbol& zebId, const Symbol& portraitType);
    // Fills an empty picture when the source has it now.
    void Refresh();
    // The Zeb's portraits were rendered again: the current one replaces any.
    void RefreshPortrait();

    const Symbol& GetZebID() const { return m_ZebID; }
    const Symbol& GetPortraitType() const { return m_PortraitType; }
    const std::shared_ptr<scene2d_new::Sprite>& GetImageNode() const { return m_Image; }

private:
    Symbol m_ZebID;
    Symbol m_PortraitType;
    std::shared_ptr<scene2d_new::Sprite> m_Image;
};

} // namespace qf::app
