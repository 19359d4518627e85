// ClickableWorldspaceWidget's construction from its layout entity.
#include "worldview/ui/ClickableWorldspaceWidget.h"

namespace qf::app {

ClickableWorldspaceWidget::ClickableWorldspaceWidget(const Symbol& identifier,
                                                     const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(entity)
    , m_Identifier(identifier)
{
}

ClickableWorldspaceWidget::~ClickableWorldspaceWidget() = default;

} // namespace qf::app
