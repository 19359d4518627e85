// The salon and costume editor screen, so far an empty layout layer that
// remembers its shop; the person comes through SetZebRecord. Character
// creation fills it in.
#pragma once

#include "maz/ui/EditZebLayer.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::app {

class MAZSalonLayer : public EditZebLayer {
public:
    MAZSalonLayer(const Symbol& shopId, std::shared_ptr<SaveGame> saveGame);
    ~MAZSalonLayer() override;

    const Symbol& GetShopId() const { return m_ShopId; }
    const std::shared_ptr<SaveGame>& GetSaveGame() const { return m_SaveGame; }

private:
    Symbol m_ShopId;
    std::shared_ptr<SaveGame> m_SaveGame;
};

} // namespace qf::app
