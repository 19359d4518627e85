// The salon and costume editor screen, so far the edit-Zeb stage without
// its menus; the person comes through SetZebRecord. Until the salon's menus
// are built, a shown salon answers at once as its stand-in (below), so that
// the game never waits on a player's answer that no menu can give.
#pragma once

#include "maz/ui/EditZebLayer.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::app {

class MAZSalonLayer : public EditZebLayer {
public:
    MAZSalonLayer(const Symbol& shopId, std::shared_ptr<SaveGame> saveGame);
    ~MAZSalonLayer() override;

    MAZDescription GetMAZDescription(MAZDescription::Type type) const override;

    // The first update of a shown screen gives the stand-in's answer once,
    // with a logged line; it then asks the application to load the game
    // again from its save, which ends on the lot, on every update until a
    // load has started.
    bool OnUpdate(const Timestep& timestep) override;
    bool HasAnswered() const { return m_Answered; }
    bool HasHandedBack() const { return m_HandedBack; }

protected:
    // Stand-in: the salon's work creates the selection and shop menus here.
    void DoLayerSetup() override {}

private:
    bool m_Answered = false;
    bool m_HandedBack = false;
};

} // namespace qf::app
