// MAZListItemPart's construction from its layout entity.
#include "maz/ui/MAZListItemPart.h"

namespace qf::app {

MAZListItemPart::MAZListItemPart(const Symbol& identifier,
                                 const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
    , m_Identifier(identifier)
{
}

MAZListItemPart::~MAZListItemPart() = default;

} // namespace qf::app
