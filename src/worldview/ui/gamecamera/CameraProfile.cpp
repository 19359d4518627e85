// Loading a profile's controller list and running it.
#include "worldview/ui/gamecamera/CameraProfile.h"

#include "worldview/ui/gamecamera/CameraController.h"

#include "qf/serialization/Array.h"

namespace qf::app::gamecamera {

CameraProfile::~CameraProfile() = default;

void CameraProfile::Load(const serialization::Object& object, const ControllerMap& controllers)
{
    m_Name = object.Get<const char*>("name", "");
    // Loading again replaces the list instead of adding to it.
    m_Controllers.clear();
    const serialization::Array list = object.GetArray("ControllerList");
    for (int i = 0, count = list.Size(); i < count; ++i) {
        const auto found = controllers.find(list.GetObject(i).Get<const char*>("name", ""));
        if (found != controllers.end())
            m_Controllers.push_back(found->second);
    }
}

int CameraProfile::Update(CameraData& data, float dt)
{
    int result = 0;
    // The order matters: each controller works on the data as the ones before it left it. The
    // results are merged with |=, which does not short-circuit, so a nonzero result never keeps a
    // later controller from running.
    for (const std::shared_ptr<CameraController>& controller : m_Controllers)
        result |= controller->Update(data, dt);
    return result;
}

} // namespace qf::app::gamecamera
