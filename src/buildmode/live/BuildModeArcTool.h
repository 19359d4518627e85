// The ring of buttons around the object or house part a state edits
// (confirm, cancel, rotate, sell, store, drag). A stand-in until the objects'
// editing is built: a layer that records the events it is given and whether
// it is being removed.
#pragma once

#include "qf/layer/Layer.h"

#include <string>
#include <vector>

namespace qf::app {

class BuildMode;
class BuildModeState;

class BuildModeArcTool : public Layer {
public:
    BuildModeArcTool(BuildMode* buildMode, BuildModeState* state);
    ~BuildModeArcTool() override;

    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    // From then on the controller counts the tool as gone.
    void SetClosing() { m_Closing = true; }
    bool IsClosing() const { return m_Closing; }
    void OnNotificationEvent(bool shown);
    // What the tool was told, oldest first.
    const std::vector<std::string>& GetEvents() const { return m_Events; }
    void RecordEvent(const std::string& event) { m_Events.push_back(event); }

    BuildMode* GetBuildMode() const { return m_BuildMode; }
    BuildModeState* GetState() const { return m_State; }

private:
    BuildMode* m_BuildMode;
    BuildModeState* m_State;
    bool m_Closing = false;
    std::vector<std::string> m_Events;
};

} // namespace qf::app
