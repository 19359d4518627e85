// ConstructionProgressIcon's construction from its layout entity.
#include "worldview/ui/ConstructionProgressIcon.h"

namespace qf::app {

ConstructionProgressIcon::ConstructionProgressIcon(const Symbol& identifier,
                                                   const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : ClickableWorldspaceWidget(identifier, entity)
{
}

ConstructionProgressIcon::~ConstructionProgressIcon() = default;

bool ConstructionProgressIcon::Tap()
{
    if (!m_TapHandler)
        return false;
    // The handler may replace itself (a message box sets the icon up again).
    const std::function<void()> handler = m_TapHandler;
    handler();
    return true;
}

} // namespace qf::app
