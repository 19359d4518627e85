// CareerGoToWorkButton: the button that sends a Zeb to work, from the context
// menus, careers and lot dialogs and the HUD's Zeb tracker rows. So far it is
// made from its layout entity and is told its Zeb; its look and its tap are
// the careers' screens' to fill in.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/UIButton.h"
#include "worldview/ui/CareerItemSetup.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class CareerGoToWorkButton : public UIButton, public ICareerGoToWorkButton {
public:
    explicit CareerGoToWorkButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CareerGoToWorkButton() override;

    // Holds the Zeb by its id: a Zeb can leave the scene while the button
    // lives.
    void SetZeb(IZebObject* zeb) override;
    // The Zeb while the game scene still has it; null otherwise.
    IZebObject* GetZeb() const;
    const Symbol& GetZebID() const { return m_ZebID; }

private:
    Symbol m_ZebID;
};

} // namespace qf::app
