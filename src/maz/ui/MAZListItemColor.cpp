// MAZListItemColor's construction from its layout entity.
#include "maz/ui/MAZListItemColor.h"

namespace qf::app {

MAZListItemColor::MAZListItemColor(const Symbol& identifier,
                                   const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
    , m_Identifier(identifier)
{
}

MAZListItemColor::~MAZListItemColor() = default;

} // namespace qf::app
