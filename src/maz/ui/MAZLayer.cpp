// The character editor screen's construction.
#include "maz/ui/MAZLayer.h"

#include <utility>

namespace qf::app {

MAZLayer::MAZLayer(std::shared_ptr<SaveGame> saveGame, std::shared_ptr<ZebRecord> zeb, int mode)
    : EditZebLayer("MAZLayer")
    , m_SaveGame(std::move(saveGame))
    , m_Mode(mode)
{
    SetZebRecord(std::move(zeb));
}

MAZLayer::~MAZLayer() = default;

} // namespace qf::app
