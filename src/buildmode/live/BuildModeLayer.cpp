// The build-mode screen's stand-in: it becomes the controller's layer and
// stops being it when it goes first.
#include "buildmode/live/BuildModeLayer.h"

#include "buildmode/live/BuildMode.h"
#include "notifications/ui/HelpGuideWidget.h"

namespace qf::app {

BuildModeLayer::BuildModeLayer(BuildMode* buildMode) : m_BuildMode(buildMode)
{
    if (m_BuildMode)
        m_BuildMode->SetLayer(this);
}

BuildModeLayer::~BuildModeLayer()
{
    // The controller must not keep a screen that is gone; a controller that
    // went first (it is then no longer the registered one) is not touched.
    if (m_BuildMode && IBuildMode::GetCurrent() == m_BuildMode && m_BuildMode->GetLayer() == this)
        m_BuildMode->SetLayer(nullptr);
}

std::shared_ptr<HelpGuideWidget> BuildModeLayer::GetHelperGuide() const
{
    return m_HelperGuide ? m_HelperGuide : std::make_shared<HelpGuideWidget>();
}

} // namespace qf::app
