// The salon screen's construction.
#include "maz/ui/MAZSalonLayer.h"

#include <utility>

namespace qf::app {

MAZSalonLayer::MAZSalonLayer(const Symbol& shopId, std::shared_ptr<SaveGame> saveGame)
    : EditZebLayer("MAZSalonLayer")
    , m_ShopId(shopId)
    , m_SaveGame(std::move(saveGame))
{
}

MAZSalonLayer::~MAZSalonLayer() = default;

} // namespace qf::app
