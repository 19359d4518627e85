// CareerItem: the row of the HUD's info panels that shows one Zeb's job or
// hobby. What differs between the two is behind ICareerItemSetup, with one
// shared, stateless set-up of each kind. A hobby's row binds its trophy
// button to the hobby's collectibles dialog; the career info panel's work
// fills the row's own widgets.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/UIListItem.h"
#include "worldview/ui/CareerItemSetup.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class CareerItem : public UIListItem, public ICareerItem {
public:
    // As the layouts make it; the panels then give the row its Zeb's id.
    explicit CareerItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    // The panels give each row its Zeb's id as the row id.
    CareerItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CareerItem() override;

    // The program's two set-ups.
    static const CareerItemSetupForCareer& s_ItemSetupForCareer;
    static const CareerItemSetupForHobby& s_ItemSetupForHobby;

    // Fills the row for the Zeb (not owned; null: a row without a Zeb). With
    // the hobby set-up the trophy button opens the collectibles dialog of the
    // Zeb's current hobby; otherwise it does nothing.
    void Setup(const ICareerItemSetup& setup, IZebObject* zeb) override;

    // The trophy button's press.
    void OnTrophyButtonPressed();

private:
    // The hobby whose collectibles the trophy button shows; empty when it is
    // unbound.
    Symbol m_TrophyHobby;
};

} // namespace qf::app
