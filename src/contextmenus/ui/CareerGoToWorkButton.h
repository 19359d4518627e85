// CareerGoToWorkButton: sends a Zeb to work, from the career rows and the
// HUD's Zeb tracker rows. Its icons follow the Zeb's age (work, or school for
// a child) and a competition; its look whether the Zeb is at work, may go
// now, or may not; a tap asks for confirmation and sends the Zeb, or shows
// the running action of a Zeb already at work.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/UIButton.h"
#include "worldview/ui/CareerItemSetup.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class RefreshEvent;

class CareerGoToWorkButton : public UIButton, public ICareerGoToWorkButton {
public:
    explicit CareerGoToWorkButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CareerGoToWorkButton() override;

    // A refresh updates the look; every event then goes to the button.
    bool OnEvent(const Event& event) override;
    // The button's own click, then the trip to work (or the running
    // action of a Zeb already there).
    void OnClick() override;

    // Holds the Zeb by its id (a Zeb can leave the scene while the button
    // lives) and refreshes at once.
    void SetZeb(IZebObject* zeb) override;
    // The Zeb while the game scene still has it; null otherwise.
    IZebObject* GetZeb() const;
    const Symbol& GetZebID() const { return m_ZebID; }

    // The icons and the look for the Zeb now; nothing without one.
    void Refresh(const RefreshEvent& event);
    // Sends the Zeb to work through the game scene.
    void GoToWork();

private:
    Symbol m_ZebID;
};

} // namespace qf::app
