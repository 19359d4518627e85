// The arc tool's stand-in: a layer that draws nothing and records.
#include "buildmode/live/BuildModeArcTool.h"

namespace qf::app {

BuildModeArcTool::BuildModeArcTool(BuildMode* buildMode, BuildModeState* state)
    : Layer("BuildModeArcTool"), m_BuildMode(buildMode), m_State(state)
{
}

BuildModeArcTool::~BuildModeArcTool() = default;

void BuildModeArcTool::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    (void)renderer;
}

void BuildModeArcTool::OnNotificationEvent(bool shown)
{
    RecordEvent(shown ? "notification:shown" : "notification:gone");
}

} // namespace qf::app
