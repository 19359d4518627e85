// MAZListItemOutfit's construction from its layout entity.
#include "maz/ui/MAZListItemOutfit.h"

namespace qf::app {

MAZListItemOutfit::MAZListItemOutfit(const Symbol& identifier,
                                     const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
    , m_Identifier(identifier)
{
}

MAZListItemOutfit::~MAZListItemOutfit() = default;

} // namespace qf::app
